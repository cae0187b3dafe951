// Writes the desktop entry of the Linux packages from the template:
//   node make_desktop_entry.mjs <configuration json> <template> <types json> <globs2> <out>
// MimeType= holds the types that the association groups declare and the types
// that the shared MIME database (globs2) registers for one of their
// extensions, but only those the types file lists as "ours": types the
// program opens. Its "foreign" list names the other formats that share one of
// our extensions, each with its reason. A type of the database that neither
// list names fails the build, so a new extension cannot claim a foreign type.
import { readFileSync, writeFileSync } from "node:fs";

const [configPath, templatePath, typesPath, globsPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: make_desktop_entry.mjs <config> <template> <types json> <globs2> <out>");
  process.exit(2);
}

function fail(lines) {
  for (const line of lines) console.error(`make_desktop_entry: ${line}`);
  process.exit(1);
}

function readJson(path) {
  try {
    return JSON.parse(readFileSync(path, "utf8"));
  } catch (e) {
    return fail([`cannot read ${path}: ${e.message}`]);
  }
}

const config = readJson(configPath);
const groups = config.bundle?.fileAssociations;
if (!Array.isArray(groups)) fail([`${configPath}: bundle.fileAssociations is not a list`]);

const lists = readJson(typesPath);
if (!Array.isArray(lists.ours) || typeof lists.foreign !== "object" || lists.foreign === null) {
  fail([`${typesPath}: needs "ours" (a list of types) and "foreign" (type: reason)`]);
}
const ours = new Set(lists.ours);
const foreign = new Map(Object.entries(lists.foreign));
const both = [...ours].filter((t) => foreign.has(t));
if (both.length) fail([`${typesPath}: listed both as ours and as foreign: ${both.join(", ")}`]);

// globs2 lines: weight:type:glob[:flags]; "cs" marks a case-sensitive glob.
let globs;
try {
  globs = readFileSync(globsPath, "utf8");
} catch (e) {
  fail([`cannot read the MIME database ${globsPath}: ${e.message}`]);
}
const byExtension = new Map();
for (const line of globs.split("\n")) {
  if (!line || line.startsWith("#")) continue;
  const [, type, glob, flags = ""] = line.split(":");
  const m = /^\*\.([^*?[\]]+)$/.exec(glob ?? "");
  if (!m) continue;
  const ext = flags.split(",").includes("cs") ? m[1] : m[1].toLowerCase();
  if (!byExtension.has(ext)) byExtension.set(ext, new Set());
  byExtension.get(ext).add(type);
}

const types = new Set();
const unlisted = [];
for (const group of groups) {
  if (group.mimeType) {
    if (ours.has(group.mimeType)) types.add(group.mimeType);
    else unlisted.push(`${group.mimeType} (the type of "${group.name}") is not listed as ours in ${typesPath}`);
  }
  for (const ext of group.ext) {
    for (const type of byExtension.get(ext.toLowerCase()) ?? []) {
      if (ours.has(type)) types.add(type);
      else if (!foreign.has(type)) {
        unlisted.push(`${type} (.${ext} in ${globsPath}) is listed neither as ours nor as foreign in ${typesPath}`);
      }
    }
  }
}
if (unlisted.length) fail(unlisted);

const values = {
  name: config.productName,
  comment: config.bundle.shortDescription,
  exec: config.mainBinaryName,
  icon: config.mainBinaryName,
  categories: "Office;Viewer;",
  mime_type: [...types].sort().map((t) => `${t};`).join(""),
};
const entry = readFileSync(templatePath, "utf8").replace(/\{\{(\w+)\}\}/g, (whole, key) => {
  if (!(key in values)) fail([`${templatePath}: unknown field ${whole}`]);
  return values[key];
});
writeFileSync(outPath, entry);
