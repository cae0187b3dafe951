import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { installFakeHost } from "../../platform/fakeHost";
import { setHostBridge } from "../../platform";
import { StatisticsContext } from "../services/contexts";
import { clearViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { AudioView } from "./AudioView";
import { VideoView } from "./VideoView";

afterEach(cleanup);

const song = (modified = 1): DocumentRecord => ({
  path: "/m/song.wav",
  name: "song.wav",
  ext: "wav",
  size: 10,
  modified,
  isText: false,
});

const lines: string[][] = [];
const show = (ui: ReactNode) =>
  render(
    <StatisticsContext.Provider value={(_path, entries) => lines.push(entries)}>
      {ui}
    </StatisticsContext.Provider>,
  );

/** Reports metadata as the web view would. */
function loaded(el: HTMLMediaElement, duration: number, size?: [number, number]) {
  Object.defineProperty(el, "duration", { value: duration, configurable: true });
  if (size) {
    Object.defineProperty(el, "videoWidth", { value: size[0] });
    Object.defineProperty(el, "videoHeight", { value: size[1] });
  }
  fireEvent.loadedMetadata(el);
}

const audio = () => document.querySelector("audio")!;

describe("media position memory", () => {
  it("resumes where the document was paused while it stays open", () => {
    const first = show(<AudioView doc={song()} zoom={1} onOpenPath={() => {}} />);
    loaded(audio(), 200);
    expect(lines.at(-1)).toEqual(["3:20"]);
    expect(screen.getByText("WAV · 3:20")).toBeTruthy();
    audio().currentTime = 90;
    fireEvent.pause(audio());
    const old = audio();
    first.unmount();

    show(<AudioView doc={song()} zoom={1} onOpenPath={() => {}} />);
    loaded(audio(), 200);
    expect(audio().currentTime).toBe(90);
    cleanup();

    // Closed: a late pause from the detached element must not bring it back.
    clearViewState("/m/song.wav");
    old.currentTime = 120;
    fireEvent.pause(old);
    show(<AudioView doc={song()} zoom={1} onOpenPath={() => {}} />);
    loaded(audio(), 200);
    expect(audio().currentTime).toBe(0);
  });

  it("remembers playback only once it drifts past 2 seconds; never the end", () => {
    show(<AudioView doc={song(2)} zoom={1} onOpenPath={() => {}} />);
    const el = audio();
    loaded(el, 60);
    el.currentTime = 1.5;
    fireEvent.timeUpdate(el);
    el.currentTime = 2.5;
    fireEvent.timeUpdate(el);
    el.currentTime = 4;
    fireEvent.timeUpdate(el);
    cleanup();
    show(<AudioView doc={song(2)} zoom={1} onOpenPath={() => {}} />);
    loaded(audio(), 60);
    expect(audio().currentTime).toBe(2.5);

    audio().currentTime = 60;
    fireEvent.pause(audio());
    cleanup();
    show(<AudioView doc={song(2)} zoom={1} onOpenPath={() => {}} />);
    loaded(audio(), 60);
    expect(audio().currentTime).toBe(0);
    clearViewState("/m/song.wav");
  });

  it("fails for the current source only; a new stamp tries again", () => {
    const view = show(<AudioView doc={song(3)} zoom={1} onOpenPath={() => {}} />);
    act(() => void fireEvent.error(audio()));
    expect(screen.getByRole("alert").textContent).toContain(
      "This sound could not be played. WAV files may use a format this system can't play.",
    );
    view.rerender(
      <StatisticsContext.Provider value={() => {}}>
        <AudioView doc={song(4)} zoom={1} onOpenPath={() => {}} />
      </StatisticsContext.Provider>,
    );
    expect(screen.queryByRole("alert")).toBeNull();
    expect(audio().getAttribute("src")).toMatch(/\?v=4$/);
  });

  it("acts on what the element reported before it was mounted", () => {
    // Facts the element already holds when React mounts it.
    const early = (facts: object) => {
      for (const [name, value] of Object.entries(facts)) {
        Object.defineProperty(HTMLAudioElement.prototype, name, { value, configurable: true });
      }
    };
    try {
      early({ error: { code: 4 } });
      show(<AudioView doc={song(6)} zoom={1} onOpenPath={() => {}} />);
      expect(screen.getByRole("alert").textContent).toContain("This sound could not be played.");
      cleanup();

      early({ error: null, readyState: 1, duration: 65 });
      show(<AudioView doc={song(6)} zoom={1} onOpenPath={() => {}} />);
      expect(screen.getByText("WAV · 1:05")).toBeTruthy();
    } finally {
      for (const name of ["error", "readyState", "duration"]) {
        delete (HTMLAudioElement.prototype as unknown as Record<string, unknown>)[name];
      }
    }
  });

  it("follows a duration the web view learns after the metadata", () => {
    show(<AudioView doc={song(7)} zoom={1} onOpenPath={() => {}} />);
    const el = audio();
    loaded(el, Infinity);
    expect(screen.getByText("WAV")).toBeTruthy();
    Object.defineProperty(el, "duration", { value: 125.4, configurable: true });
    act(() => void fireEvent.durationChange(el));
    expect(screen.getByText("WAV · 2:05")).toBeTruthy();
    expect(lines.at(-1)).toEqual(["2:05"]);
    clearViewState("/m/song.wav");
  });

  it("reports a video's duration and size once its metadata is in", () => {
    const clip = { ...song(), path: "/m/clip.webm", name: "clip.webm", ext: "webm" };
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        disconnect() {}
      },
    );
    show(<VideoView doc={clip} zoom={1} onOpenPath={() => {}} />);
    const video = document.querySelector("video")!;
    expect(video.hidden).toBe(true);
    loaded(video, 3725, [1920, 1080]);
    expect(lines.at(-1)).toEqual(["1:02:05", "1920 × 1080"]);
    expect(video.hidden).toBe(false);
  });
});

describe("media addresses", () => {
  const BASE = "http://127.0.0.1:40123/s3cr3t/";
  const clip = { ...song(7), path: "/m/my clip.webm", name: "my clip.webm", ext: "webm" };
  // [view, host's media base, element, address]
  it.each([
    ["audio", BASE, "audio", `${BASE}%2Fm%2Fsong.wav?v=7`],
    ["video", BASE, "video", `${BASE}%2Fm%2Fmy%20clip.webm?v=7`],
    ["audio", undefined, "audio", "asset://localhost/%2Fm%2Fsong.wav?v=7"],
    ["video", undefined, "video", "asset://localhost/%2Fm%2Fmy%20clip.webm?v=7"],
  ] as const)("%s with media base %s", (kind, mediaBase, tag, url) => {
    if (mediaBase) installFakeHost("main", { mediaBase });
    try {
      show(
        kind === "audio" ? (
          <AudioView doc={song(7)} zoom={1} onOpenPath={() => {}} />
        ) : (
          <VideoView doc={clip} zoom={1} onOpenPath={() => {}} />
        ),
      );
      expect(document.querySelector(tag)!.getAttribute("src")).toBe(url);
    } finally {
      setHostBridge(undefined);
    }
  });
});
