// The styles the reader puts before and after a book's own: the interface's
// colours and a serif face at the pane's zoom.

function themeValue(name: string, fallback: string): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  return value || fallback;
}

export function bookStyles(zoom: number): [string, string] {
  const light = document.documentElement.dataset.theme === "light";
  const background = themeValue("--adw-view-bg", light ? "#fff" : "#1e1e1e");
  const foreground = themeValue("--adw-fg", light ? "#000" : "#fff");
  const accent = themeValue("--adw-accent", "#1c71d8");
  const accentBackground = themeValue("--adw-accent-bg", "#3584e4");
  const before = `html {
  color-scheme: ${light ? "light" : "dark"};
  font-family: "Iowan Old Style", Charter, Palatino, Georgia, serif;
  line-height: 1.6;
  -webkit-text-size-adjust: none;
  text-size-adjust: none;
  hanging-punctuation: allow-end last;
}`;
  const text =
    "p, div, span, li, ol, ul, h1, h2, h3, h4, h5, h6, blockquote, td, th, dt, dd, em, strong, i, b, small, cite, figcaption, section, article, header, footer, aside";
  const inside = text
    .split(", ")
    .map((tag) => `body ${tag}:not(a, a *)`)
    .join(",\n");
  const after = `html { font-size: ${Math.round(18 * zoom)}px !important; }
html, body { background: ${background} !important; color: ${foreground} !important; }
${inside} { color: inherit !important; }
a, a * { color: ${accent} !important; }
::selection { background: color-mix(in srgb, ${accentBackground} 30%, transparent); }`;
  return [before, after];
}
