// Generated large documents for end-to-end tests and benchmarks, and a
// reading of the program's memory.
import { execFileSync } from "node:child_process";

/** A log of `lines` lines of about 105 bytes each, numbered from 1. */
export function makeLog(lines) {
  const parts = [];
  const levels = ["INFO ", "DEBUG", "WARN ", "ERROR"];
  for (let i = 1; i <= lines; i++) {
    const ms = String(i % 1000).padStart(3, "0");
    parts.push(
      `2026-12-17T13:${String(Math.floor(i / 60000) % 60).padStart(2, "0")}:${String(Math.floor(i / 1000) % 60).padStart(2, "0")}.${ms}Z ` +
        `${levels[i % 4]} [worker-${i % 16}] request ${String(i).padStart(7, "0")} handled in ${i % 97} ms path=/api/items/${i}\n`,
    );
  }
  return parts.join("");
}

/** A Python module of `lines` lines (about 20 characters each). */
export function makePython(lines) {
  const out = ['"""Generated module."""', "import os", ""];
  let n = 0;
  while (out.length < lines - 2) {
    n++;
    out.push(`def f${n}(x, y=${n}):`);
    out.push(`    """Doc ${n}."""`);
    out.push(`    s = "v" + str(x)`);
    out.push(`    # note ${n}`);
    out.push(`    return s * y`);
    out.push("");
  }
  out.length = Math.min(out.length, lines - 1);
  while (out.length < lines - 1) out.push("");
  out.push("print(f1(2)) # last");
  return out.join("\n") + "\n";
}

const FENCES = [
  ["python", "def area(r):\n    # circle\n    return 3.14159 * r * r\n\nprint(area(2))"],
  ["js", "const total = items.reduce((a, b) => a + b.price, 0);\nconsole.log(`total ${total}`);"],
  ["bash", "for f in *.log; do\n  gzip -9 \"$f\"  # keep space\ndone"],
  ["json", '{\n  "name": "guide",\n  "version": 3,\n  "tags": ["a", "b"]\n}'],
];

/** A Markdown guide of about `bytes` bytes: sections, lists, tables and code. */
export function makeMarkdownGuide(bytes) {
  const parts = ["# Guide\n\nA long generated guide.\n"];
  let size = parts[0].length;
  for (let s = 1; size < bytes; s++) {
    const [lang, code] = FENCES[s % FENCES.length];
    const section =
      `\n## Section ${s}\n\n` +
      `Paragraph ${s} explains *one* thing with **strong** words, a [link](#section-${s}) and \`code\`. `.repeat(3) +
      `\n\n- item one of ${s}\n- item two with \`inline\`\n- [ ] a task\n\n` +
      `| Name | Count | Price |\n|:---|:---:|---:|\n| a${s} | ${s} | ${s}.50 |\n| b${s} | ${s + 1} | ${s}.75 |\n\n` +
      "```" + lang + "\n" + code + "\n```\n\n> A quoted remark.\n";
    parts.push(section);
    size += section.length;
  }
  return parts.join("");
}

/** A notebook of `cells` cells: Markdown and code cells with outputs. */
export function makeNotebook(cells) {
  const list = [];
  for (let i = 0; i < cells; i++) {
    if (i % 2 === 0) {
      list.push({ cell_type: "markdown", metadata: {}, source: [`## Step ${i}\n`, "\n", `Some *text* for step ${i}.\n`] });
    } else {
      list.push({
        cell_type: "code",
        execution_count: i,
        metadata: {},
        source: [`import math\n`, `def g${i}(x):\n`, `    return math.sqrt(x) + ${i}\n`, `print(g${i}(${i}))`],
        outputs: [{ output_type: "stream", name: "stdout", text: [`${Math.sqrt(i) + i}\n`] }],
      });
    }
  }
  return JSON.stringify(
    { cells: list, metadata: { kernelspec: { display_name: "Python 3", language: "python" } }, nbformat: 4, nbformat_minor: 5 },
    null,
    1,
  );
}

/**
 * Resident memory in bytes of the program started by the app harness and
 * every process below it (the web view's processes included).
 */
export function programMemory(app) {
  const table = execFileSync("ps", ["-eo", "pid=,ppid=,rss=,args="], { encoding: "utf8" })
    .trim()
    .split("\n")
    .map((row) => {
      const [pid, ppid, rss, ...args] = row.trim().split(/\s+/);
      return { pid: Number(pid), ppid: Number(ppid), rss: Number(rss) * 1024, args: args.join(" ") };
    });
  const wrapper = table.find((p) => p.args.includes(`${app.root}/quillfern-under-test`));
  if (!wrapper) return null;
  let total = 0;
  const todo = [wrapper.pid];
  while (todo.length > 0) {
    const pid = todo.pop();
    for (const p of table) {
      if (p.ppid === pid) {
        total += p.rss;
        todo.push(p.pid);
      }
    }
  }
  return total;
}
