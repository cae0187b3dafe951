import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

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

  it("plays a local file from its bytes where the web view cannot stream it", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response("RIFF")));
    URL.createObjectURL = () => "blob:tone";
    URL.revokeObjectURL = () => {};
    show(<AudioView doc={song(5)} zoom={1} onOpenPath={() => {}} />);
    const failWith = (code: number) => {
      Object.defineProperty(audio(), "error", { value: { code }, configurable: true });
      fireEvent.error(audio());
    };
    await act(async () => failWith(4));
    expect(fetch).toHaveBeenCalledWith("asset://localhost/%2Fm%2Fsong.wav");
    expect(audio().getAttribute("src")).toBe("blob:tone");
    expect(screen.queryByRole("alert")).toBeNull();
    // The bytes do not play either: the failure shows, without a second read.
    await act(async () => failWith(4));
    expect(screen.getByRole("alert")).toBeTruthy();
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("acts on what the element reported before it was mounted", async () => {
    URL.createObjectURL = () => "blob:early";
    URL.revokeObjectURL = () => {};
    // Facts the element already holds when React mounts it.
    const early = (facts: object) => {
      for (const [name, value] of Object.entries(facts)) {
        Object.defineProperty(HTMLAudioElement.prototype, name, { value, configurable: true });
      }
    };
    // The blob's element plays: only the streamed address failed.
    vi.stubGlobal("fetch", vi.fn(async () => (early({ error: null }), new Response("RIFF"))));
    try {
      early({ error: { code: 4 } });
      await act(async () => void show(<AudioView doc={song(6)} zoom={1} onOpenPath={() => {}} />));
      expect(audio().getAttribute("src")).toBe("blob:early");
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
