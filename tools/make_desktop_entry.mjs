// Writes the desktop entry of the Linux packages from the template:
//   node make_desktop_entry.mjs <configuration json> <template> <globs2> <out>
// MimeType= holds the association groups' own types and every type that the
// shared MIME database (globs2) registers for one of their extensions.
import { readFileSync, writeFileSync } from "node:fs";

const [configPath, templatePath, globsPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: make_desktop_entry.mjs <config> <template> <globs2> <out>");
  process.exit(2);
}
const config = JSON.parse(readFileSync(configPath, "utf8"));
const groups = config.bundle?.fileAssociations;
if (!Array.isArray(groups)) {
  console.error(`${configPath}: bundle.fileAssociations is not a list`);
  process.exit(1);
}

// globs2 lines: weight:type:glob[:flags]; "cs" marks a case-sensitive glob.
const byExtension = new Map();
for (const line of readFileSync(globsPath, "utf8").split("\n")) {
  if (!line || line.startsWith("#")) continue;
  const [, type, glob, flags = ""] = line.split(":");
  const m = /^\*\.([^*?[\]]+)$/.exec(glob ?? "");
  if (!m) continue;
  const ext = flags.split(",").includes("cs") ? m[1] : m[1].toLowerCase();
  if (!byExtension.has(ext)) byExtension.set(ext, new Set());
  byExtension.get(ext).add(type);
}

const types = new Set();
for (const group of groups) {
  if (group.mimeType) types.add(group.mimeType);
  for (const ext of group.ext) for (const type of byExtension.get(ext.toLowerCase()) ?? []) types.add(type);
}

const values = {
  name: config.productName,
  comment: config.bundle.shortDescription,
  exec: config.mainBinaryName,
  icon: config.mainBinaryName,
  categories: "Office;Viewer;",
  mime_type: [...types].sort().map((t) => `${t};`).join(""),
};
const entry = readFileSync(templatePath, "utf8").replace(/\{\{(\w+)\}\}/g, (whole, key) => {
  if (!(key in values)) throw new Error(`${templatePath}: unknown field ${whole}`);
  return values[key];
});
writeFileSync(outPath, entry);
