import { useEffect, useRef, useState } from "react";

import { assetUrl, errorText, invoke, mediaBase, mediaFileUrl } from "../../platform";
import type { DocumentRecord } from "../types";
import { type ByteSource, fetchBytes } from "./byteSource";
import { loadText } from "./textLoad";

export type LoadState<T> =
  | { state: "loading" }
  | { state: "ready"; value: T }
  | { state: "error"; message: string };

type Doc = Pick<DocumentRecord, "path" | "modified">;

/**
 * Runs `load` for the document's path when the view starts and again when
 * the path or stamp changes. An answer that comes after a newer run began, or
 * after the view went away, is dropped. Between runs the previous value
 * stays, so a file changed on disk keeps showing until the new text is in.
 */
export function useLoadState<T>(doc: Doc, load: (path: string) => Promise<T>): LoadState<T> {
  const [state, setState] = useState<LoadState<T>>({ state: "loading" });
  const latest = useRef(load);
  latest.current = load;

  useEffect(() => {
    let current = true;
    latest.current(doc.path).then(
      (value) => current && setState({ state: "ready", value }),
      (reason: unknown) => current && setState({ state: "error", message: errorText(reason) }),
    );
    return () => {
      current = false;
    };
  }, [doc.path, doc.modified]);

  return state;
}

const readThroughHost = (path: string): Promise<string> => invoke<string>("read_text", { path });

/**
 * The document's text. Whatever the worker cannot read as text (too big, not
 * text, gone) is read through the host, whose answer says why it fails.
 */
export async function readText(path: string): Promise<string> {
  if (mediaBase()) {
    const text = await loadText(mediaFileUrl(path));
    if (text !== null) return text;
  }
  return readThroughHost(path);
}

/**
 * The file's bytes from the host's local http server where there is one: the
 * web view takes big files from it several times faster, and off the
 * window's thread, than from the local-file scheme.
 */
export const readBytes = (path: string): Promise<ArrayBuffer> => fetchBytes(mediaFileUrl(path));

/**
 * Where a worker finds the file's bytes: the local http server's address, or,
 * without one, the bytes read here.
 */
export const workerSource = async (path: string): Promise<ByteSource> =>
  mediaBase() ? mediaFileUrl(path) : readBytes(path);

/** The document's text, through the host. */
export const useTextLoader = (doc: Doc): LoadState<string> => useLoadState(doc, readText);

/** The document's bytes. */
export const useByteLoader = (doc: Doc): LoadState<ArrayBuffer> => useLoadState(doc, readBytes);

/**
 * Address for pictures: the stamp makes a file changed on disk a new
 * address, so the web view fetches it again instead of using its cache.
 */
export function mediaUrl(doc: Doc): string {
  return `${assetUrl(doc.path)}?v=${doc.modified}`;
}

/** Address for audio and video elements, stamped the same way. */
export function playbackUrl(doc: Doc): string {
  return `${mediaFileUrl(doc.path)}?v=${doc.modified}`;
}
