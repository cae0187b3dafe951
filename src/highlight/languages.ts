// Which language a file or a fenced code block is written in.

const words = (text: string): string[] => text.split(/\s+/).filter(Boolean);

/** Every language that has a grammar module. */
export const LANGUAGE_IDS = words(`
  javascript jsx typescript tsx json jsonc json5 jsonl yaml toml ini properties
  dotenv xml html css scss sass less python ruby go rust java kotlin swift c cpp
  objective-c csharp php shellscript fish powershell bat sql lua r dart scala
  groovy perl elixir erlang haskell ocaml clojure julia zig nix hcl terraform
  vue svelte graphql proto diff make docker cmake nginx rst asciidoc latex
  bibtex org
`);

// language: its extensions
const EXTENSIONS_BY_LANGUAGE: Record<string, string> = {
  javascript: "js mjs cjs",
  jsx: "jsx",
  typescript: "ts mts cts",
  tsx: "tsx",
  json: "json",
  jsonc: "jsonc",
  json5: "json5",
  jsonl: "jsonl ndjson",
  yaml: "yaml yml",
  toml: "toml",
  ini: "ini cfg conf",
  properties: "properties",
  dotenv: "env",
  xml: "xml xsd xsl",
  html: "html htm xhtml",
  css: "css",
  scss: "scss",
  sass: "sass",
  less: "less",
  python: "py pyi",
  ruby: "rb",
  go: "go",
  rust: "rs",
  java: "java",
  kotlin: "kt kts",
  swift: "swift",
  c: "c h",
  cpp: "cpp cc cxx hpp hh hxx",
  "objective-c": "mm",
  csharp: "cs",
  php: "php",
  shellscript: "sh bash zsh",
  fish: "fish",
  powershell: "ps1",
  bat: "bat cmd",
  sql: "sql",
  lua: "lua",
  r: "r",
  dart: "dart",
  scala: "scala",
  groovy: "groovy gradle",
  perl: "pl pm",
  elixir: "ex exs",
  erlang: "erl",
  haskell: "hs",
  ocaml: "ml mli",
  clojure: "clj cljs cljc edn",
  julia: "jl",
  zig: "zig",
  nix: "nix",
  hcl: "hcl",
  terraform: "tf",
  vue: "vue",
  svelte: "svelte",
  graphql: "graphql gql",
  proto: "proto",
  diff: "diff patch",
  make: "mk",
  cmake: "cmake",
  rst: "rst",
  asciidoc: "adoc asciidoc",
  latex: "tex ltx sty",
  bibtex: "bib",
  org: "org",
};

/** Extension (lower case, no dot) to language. */
export const EXTENSION_LANGUAGES: ReadonlyMap<string, string> = new Map(
  Object.entries(EXTENSIONS_BY_LANGUAGE).flatMap(([lang, exts]) =>
    words(exts).map((ext) => [ext, lang] as const),
  ),
);

// language: the extra names a code fence may give it
const FENCE_ALIASES: Record<string, string> = {
  javascript: "javascript node",
  typescript: "typescript",
  python: "python py3",
  ruby: "ruby",
  go: "golang",
  rust: "rust",
  kotlin: "kotlin",
  cpp: "c++",
  csharp: "c# csharp",
  "objective-c": "objective-c objc",
  shellscript: "shell shellscript console terminal",
  powershell: "powershell pwsh",
  bat: "batch",
  dotenv: "dotenv",
  docker: "docker dockerfile",
  make: "makefile make",
  nginx: "nginx",
  elixir: "elixir",
  erlang: "erlang",
  haskell: "haskell",
  ocaml: "ocaml",
  clojure: "clojure",
  julia: "julia",
  perl: "perl",
  terraform: "terraform",
  proto: "protobuf",
  xml: "svg plist",
  rst: "restructuredtext",
  asciidoc: "adoc",
  latex: "tex",
};

/** Fence name to language: every extension plus the names above. */
export const FENCE_LANGUAGES: ReadonlyMap<string, string> = new Map([
  ...EXTENSION_LANGUAGES,
  ...Object.entries(FENCE_ALIASES).flatMap(([lang, names]) =>
    words(names).map((name) => [name, lang] as const),
  ),
]);

const KNOWN = new Set(LANGUAGE_IDS);

/** The language of a file with this extension, or undefined. */
export function languageForExtension(ext: string): string | undefined {
  return EXTENSION_LANGUAGES.get(ext.toLowerCase());
}

/** The language a fenced code block names, or undefined (left plain). */
export function languageForFence(name: string): string | undefined {
  const key = name.trim().toLowerCase();
  return FENCE_LANGUAGES.get(key) ?? (KNOWN.has(key) ? key : undefined);
}
