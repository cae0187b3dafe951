// WebKitGTK's media pipeline does not load custom URL schemes (checked with
// WebKitGTK 2.50: MEDIA_ERR_SRC_NOT_SUPPORTED whatever the scheme handler
// answers), so on Linux a local-file address is played from a blob of the
// file's bytes instead. Remove this once the host serves local files to
// media elements over http on 127.0.0.1.
import { platform } from "../../settings/flags";

/** Larger files are not read into memory; they show the failure. */
export const BLOB_LIMIT = 256 * 1024 * 1024;

const SRC_NOT_SUPPORTED = 4;

export function blobFallbackApplies(
  src: string,
  errorCode: number | undefined,
  size: number,
  onPlatform = platform,
): boolean {
  return (
    onPlatform === "linux" &&
    src.startsWith("asset:") &&
    errorCode === SRC_NOT_SUPPORTED &&
    size <= BLOB_LIMIT
  );
}

/** An object URL of the file's bytes; the caller revokes it. */
export async function loadBlobUrl(src: string): Promise<string> {
  const answer = await fetch(src.replace(/\?v=\d+$/, ""));
  if (!answer.ok) throw new Error(`Could not read the file (${answer.status}).`);
  return URL.createObjectURL(await answer.blob());
}
