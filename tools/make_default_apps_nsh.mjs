// Writes the uninstaller's list of the Default Apps registration:
//   node make_default_apps_nsh.mjs <configuration json> <out.nsh>
// The macro DEFAULT_APPS_ENTRIES names each class the program registers
// (REMOVE_PROG_ID) and each extension's open-with entry (REMOVE_OPEN_WITH),
// from the association groups of the configuration, named as the program
// names them: "<product>." and the group's name without what is not an
// ASCII letter or digit; a group without a name is named by its extensions.
import { readFileSync, writeFileSync } from "node:fs";

const [configPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error("usage: make_default_apps_nsh.mjs <config> <out.nsh>");
  process.exit(2);
}

let config;
try {
  config = JSON.parse(readFileSync(configPath, "utf8"));
} catch (e) {
  console.error(`make_default_apps_nsh: cannot read ${configPath}: ${e.message}`);
  process.exit(1);
}
const groups = config?.bundle?.fileAssociations;
if (!Array.isArray(groups) || groups.length === 0) {
  console.error(`make_default_apps_nsh: ${configPath} has no bundle.fileAssociations`);
  process.exit(1);
}

// NSIS strings: no quote, dollar or control character may reach them.
const safe = /^[^"$`\\\x00-\x1f]+$/;
const lines = ["!macro DEFAULT_APPS_ENTRIES"];
for (const group of groups) {
  const exts = (group.ext ?? []).map((e) => String(e).toLowerCase());
  const name = group.name ?? exts.join(", ");
  const id = `${config.productName}.${name.replace(/[^A-Za-z0-9]/g, "")}`;
  for (const text of [id, ...exts]) {
    if (!safe.test(text)) {
      console.error(`make_default_apps_nsh: cannot write ${JSON.stringify(text)} into the installer`);
      process.exit(1);
    }
  }
  lines.push(`  !insertmacro REMOVE_PROG_ID "${id}"`);
  for (const ext of exts) lines.push(`  !insertmacro REMOVE_OPEN_WITH "${ext}" "${id}"`);
}
lines.push("!macroend", "");
writeFileSync(outPath, lines.join("\n"));
