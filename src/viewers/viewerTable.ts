// Every viewer kind with the extensions it claims, in registry order (the
// alphabetical order of the ids). Kept as data so that the claims can be
// checked before the viewers themselves exist.

export const VIEWER_IDS = [
  "archive",
  "audio",
  "code",
  "comic",
  "data",
  "diagram",
  "ebook",
  "email",
  "fb2",
  "font",
  "image",
  "iwork",
  "markdown",
  "model",
  "notebook",
  "odt",
  "pdf",
  "rtf",
  "sheet",
  "slides",
  "text",
  "video",
  "word",
] as const;

export type ViewerId = (typeof VIEWER_IDS)[number];

export type ViewerLayout = "full" | "reading";

/** The data half of a viewer record: everything but its view. */
export interface ViewerInfo {
  id: ViewerId;
  label: string;
  extensions: readonly string[];
  layout: ViewerLayout;
  width?: "wide";
  /** Name of the kind's icon in the interface's icon set. */
  icon?: string;
}

const words = (text: string): string[] => text.split(/\s+/).filter(Boolean);

/** Extensions of the code viewer: the keys of the colouring language table. */
export const CODE_EXTENSIONS = words(`
  js mjs cjs jsx ts mts cts tsx json jsonc json5 jsonl ndjson yaml yml toml
  ini cfg conf properties env xml xsd xsl html htm xhtml css scss sass less
  py pyi rb go rs java kt kts swift c h cpp cc cxx hpp hh hxx mm cs php
  sh bash zsh fish ps1 bat cmd sql lua r dart scala groovy gradle pl pm
  ex exs erl hs ml mli clj cljs cljc edn jl zig nix hcl tf vue svelte
  graphql gql proto diff patch mk cmake rst adoc asciidoc tex ltx sty bib org
`);

const CAMERA_RAW = words(
  "dng cr2 cr3 nef nrw arw srf sr2 orf raf rw2 pef srw x3f 3fr iiq erf mos kdc",
);

export const VIEWER_TABLE: readonly ViewerInfo[] = [
  { id: "archive", label: "Archive", extensions: words("zip jar tar tgz gz"), layout: "full", icon: "file-archive" },
  { id: "audio", label: "Audio", extensions: words("mp3 m4a aac wav flac ogg oga opus"), layout: "full", icon: "eighth-notes" },
  { id: "code", label: "Code", extensions: CODE_EXTENSIONS, layout: "reading", width: "wide", icon: "file-code" },
  { id: "comic", label: "Comic", extensions: words("cbz cbt"), layout: "full", icon: "book-image" },
  { id: "data", label: "Data", extensions: words("sqlite sqlite3 db db3 parquet"), layout: "full", icon: "database" },
  { id: "diagram", label: "Diagram", extensions: words("mmd mermaid dot gv excalidraw drawio"), layout: "full", icon: "workflow" },
  { id: "ebook", label: "eBook", extensions: ["epub"], layout: "full", icon: "book-open" },
  { id: "email", label: "Email", extensions: ["eml"], layout: "full", icon: "mail" },
  { id: "fb2", label: "FictionBook", extensions: ["fb2"], layout: "reading", icon: "book-text" },
  { id: "font", label: "Font", extensions: words("ttf otf woff woff2"), layout: "reading", icon: "type" },
  {
    id: "image",
    label: "Image",
    extensions: [
      ...words("png jpg jpeg gif webp avif bmp ico svg heic heif tif tiff jxl psd psb"),
      ...CAMERA_RAW,
    ],
    layout: "full",
    icon: "image",
  },
  { id: "iwork", label: "iWork", extensions: words("key pages numbers"), layout: "full", icon: "file-image" },
  { id: "markdown", label: "Markdown", extensions: words("md markdown mdown mkd mkdn mdx"), layout: "reading", icon: "hash" },
  { id: "model", label: "3D model", extensions: words("glb gltf stl obj ply"), layout: "full", icon: "box" },
  { id: "notebook", label: "Jupyter notebook", extensions: ["ipynb"], layout: "reading", width: "wide", icon: "notebook-pen" },
  { id: "odt", label: "OpenDocument Text", extensions: ["odt"], layout: "full", icon: "file-type" },
  { id: "pdf", label: "PDF", extensions: ["pdf"], layout: "full", icon: "file-text" },
  { id: "rtf", label: "Rich Text", extensions: ["rtf"], layout: "full", icon: "file-text" },
  { id: "sheet", label: "Spreadsheet", extensions: words("csv tsv tab xlsx xlsm xls ods"), layout: "full", icon: "sheet" },
  { id: "slides", label: "Presentation", extensions: words("pptx pptm ppsx potx odp"), layout: "full", icon: "presentation" },
  { id: "text", label: "Plain text", extensions: words("txt text log srt vtt"), layout: "reading" },
  { id: "video", label: "Video", extensions: words("mp4 m4v mov webm ogv"), layout: "full", icon: "film" },
  { id: "word", label: "Word", extensions: ["docx"], layout: "full", icon: "file-type" },
];

export function viewerInfo(id: ViewerId): ViewerInfo {
  const info = VIEWER_TABLE.find((row) => row.id === id);
  if (!info) throw new Error(`Unknown viewer id ${id}`);
  return info;
}
