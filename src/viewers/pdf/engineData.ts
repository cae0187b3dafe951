// The engine's data files (packed character maps, standard fonts and image
// decoders) travel inside the program as build assets. The engine asks for
// them by name; this table maps each name to its built address, so nothing
// is ever fetched from the network.

type UrlTable = Record<string, string>;

const cmaps = import.meta.glob("/node_modules/pdfjs-dist/cmaps/*.bcmap", {
  query: "?url",
  import: "default",
  eager: true,
}) as UrlTable;

const fonts = import.meta.glob(
  [
    "/node_modules/pdfjs-dist/standard_fonts/*.pfb",
    "/node_modules/pdfjs-dist/standard_fonts/*.ttf",
  ],
  { query: "?url", import: "default", eager: true },
) as UrlTable;

const decoders = import.meta.glob(
  ["/node_modules/pdfjs-dist/wasm/jbig2.wasm", "/node_modules/pdfjs-dist/wasm/openjpeg.wasm"],
  { query: "?url", import: "default", eager: true },
) as UrlTable;

const baseName = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/** File name (as the engine asks for it) to its address in the build. */
export const engineFiles: ReadonlyMap<string, string> = new Map(
  [cmaps, fonts, decoders].flatMap((table) =>
    Object.entries(table).map(([path, url]) => [baseName(path), url] as const),
  ),
);

/** The bytes of one bundled engine file. */
export async function fetchEngineFile(
  name: string,
  table: ReadonlyMap<string, string> = engineFiles,
  fetchImpl: typeof fetch = fetch,
): Promise<Uint8Array> {
  const url = table.get(name);
  if (!url) throw new Error(`No bundled file ${name}`);
  const response = await fetchImpl(url);
  if (!response.ok) throw new Error(`Could not load ${name}`);
  return new Uint8Array(await response.arrayBuffer());
}

/**
 * Stands in for the engine's own data factory: the engine hands over the
 * kind and the file name, and the configured locations are ignored.
 */
export class BundledDataFactory {
  constructor(_locations: unknown) {}

  fetch({ filename }: { kind: string; filename: string }): Promise<Uint8Array> {
    return fetchEngineFile(filename);
  }
}
