// A file's bytes as a worker gets them: handed over, or fetched by the worker
// itself from the host's local http server, so a big file never passes
// through the window's thread.

/** The bytes themselves, or the address a worker fetches them from. */
export type ByteSource = ArrayBuffer | string;

/** Fetches a file's bytes; the failure names the http status. */
export async function fetchBytes(url: string): Promise<ArrayBuffer> {
  const answer = await fetch(url, { cache: "no-store" });
  if (!answer.ok) throw new Error(`Could not read the file (${answer.status}).`);
  return answer.arrayBuffer();
}

/** The bytes of a source, fetched where it is an address. */
export const sourceBytes = (source: ByteSource): Promise<ArrayBuffer> =>
  typeof source === "string" ? fetchBytes(source) : Promise.resolve(source);

/** What a message hands over with a source. */
export const sourceTransfer = (source: ByteSource): Transferable[] => (typeof source === "string" ? [] : [source]);
