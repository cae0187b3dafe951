// The rules placed in the viewer's shadow root: frames, notes and every
// class that the readers give slide items.
export const SLIDE_STYLES = `
:host { display: block; }
.slides-deck {
  display: flex; flex-direction: column; align-items: center;
  gap: 24px; padding: 16px 16px 32px;
}
.slides-frame {
  width: calc(var(--slides-w) * var(--slides-scale));
  height: calc(var(--slides-h) * var(--slides-scale));
  flex-shrink: 0; position: relative;
  box-shadow: 0 0 0 1px rgb(0 0 0 / 0.08), 0 2px 10px rgb(0 0 0 / 0.18);
  content-visibility: auto;
}
.slides-frame[aria-current=true] {
  outline: 3px solid var(--slides-accent, #3584e4); outline-offset: 4px;
}
.slides-notes-wrap {
  width: calc(var(--slides-w) * var(--slides-scale));
  color: var(--slides-fg, #222); margin-top: -12px;
  font: 14px/1.45 system-ui, sans-serif;
}
.slides-notes-wrap[hidden] { display: none; }
.slide-notes p { margin: 0 0 0.4em; }
.slide {
  transform: scale(var(--slides-scale)); transform-origin: 0 0;
  color: black; background: white;
  font-family: Calibri, Carlito, "Helvetica Neue", Arial, sans-serif;
  font-size: 18pt; line-height: 1.2;
  position: absolute; left: 0; top: 0; overflow: hidden;
}
.slide-item { box-sizing: border-box; position: absolute; }
.slide-shape { display: flex; flex-direction: column; }
.slide-outline { position: absolute; inset: 0; width: 100%; height: 100%; overflow: visible; }
.slide-text {
  box-sizing: border-box; white-space: pre-wrap; overflow-wrap: break-word;
  display: flex; flex-direction: column; flex: 1; min-height: 0; position: relative;
}
.slide-text p { margin: 0; }
.slide-text ul, .slide-text ol { margin: 0; padding-left: 1.2em; }
.slide-bullet:before {
  content: "•"; display: inline-block; width: var(--slide-hang); text-indent: 0;
}
.slide-text a { color: inherit; }
.slide-crop { overflow: hidden; }
.slide-picture { width: 100%; height: 100%; object-fit: fill; display: block; }
.slide-table {
  border-collapse: collapse; table-layout: fixed; width: 100%;
  font-size: 14pt; position: absolute; left: 0; top: 0;
}
.slide-table td { padding: 3pt 6pt; overflow: hidden; }
.slide-table p { margin: 0; }
.slide-cell-lined { border: 0.75pt solid #9a9a9a; }
.slide-chart, .slide-chart svg { width: 100%; height: 100%; display: block; }
.slide-stand {
  box-sizing: border-box; color: #666; background: rgb(128 128 128 / 0.12);
  border: 1pt dashed #999; display: flex; align-items: center; justify-content: center;
  text-align: center; width: 100%; height: 100%; font: 12pt system-ui, sans-serif;
}
`;
