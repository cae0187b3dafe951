// A small tar writer for tests: ustar headers, GNU long names and pax
// paths, so that the readers can be checked without fixture files.

export interface TarItem {
  name: string;
  data?: Uint8Array | string;
  /** Type flag; "0" by default. */
  type?: string;
  mtime?: number;
  prefix?: string;
  /** Leave out the ustar mark (old tar). */
  old?: boolean;
}

const encoder = new TextEncoder();

function put(block: Uint8Array, at: number, length: number, value: string): void {
  const bytes = encoder.encode(value);
  block.set(bytes.subarray(0, length), at);
}

function header(item: TarItem, size: number): Uint8Array {
  const block = new Uint8Array(512);
  put(block, 0, 100, item.name);
  put(block, 100, 8, "0000644\0");
  put(block, 108, 8, "0000000\0");
  put(block, 116, 8, "0000000\0");
  put(block, 124, 12, `${size.toString(8).padStart(11, "0")}\0`);
  put(block, 136, 12, `${(item.mtime ?? 0).toString(8).padStart(11, "0")}\0`);
  block[156] = (item.type ?? "0").charCodeAt(0);
  if (!item.old) {
    put(block, 257, 6, "ustar\0");
    put(block, 263, 2, "00");
  }
  if (item.prefix) put(block, 345, 155, item.prefix);
  block.fill(0x20, 148, 156);
  let sum = 0;
  for (const b of block) sum += b;
  put(block, 148, 8, `${sum.toString(8).padStart(6, "0")}\0 `);
  return block;
}

/** A tar archive of the items, ended by two zero blocks. */
export function makeTar(items: TarItem[]): Uint8Array {
  const parts: Uint8Array[] = [];
  for (const item of items) {
    const data = typeof item.data === "string" ? encoder.encode(item.data) : (item.data ?? new Uint8Array(0));
    parts.push(header(item, data.length));
    const padded = new Uint8Array(Math.ceil(data.length / 512) * 512);
    padded.set(data);
    parts.push(padded);
  }
  parts.push(new Uint8Array(1024));
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** A pax record "<length> key=value\n" with its own length counted. */
export function paxRecord(key: string, value: string): string {
  const body = ` ${key}=${value}\n`;
  const size = encoder.encode(body).length;
  let length = size + 1;
  while (length !== size + String(length).length) length++;
  return `${length}${body}`;
}
