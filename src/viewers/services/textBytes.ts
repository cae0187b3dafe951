// Telling text from other bytes and decoding it, as the host does for
// `read_text`, so a worker can do it off the window's thread.

/** Largest file shown as text (50 MiB). */
export const TEXT_LIMIT = 52_428_800;
/** Bytes looked at for NUL when telling text from binary. */
export const TEXT_PROBE = 8192;

/**
 * The bytes as text: UTF-8, a leading byte-order mark dropped, bad sequences
 * replaced. Null when they are too many or do not look like text; the host's
 * own read then gives the user the reason.
 */
export function decodeText(bytes: Uint8Array, limit = TEXT_LIMIT): string | null {
  if (bytes.byteLength > limit) return null;
  if (bytes.subarray(0, TEXT_PROBE).includes(0)) return null;
  return new TextDecoder("utf-8").decode(bytes);
}
