// The ODT reader and its HTML writer, loaded ahead of the first OpenDocument
// text of a window.
export function warmUp(): Promise<void> {
  return Promise.all([import("../../formats/odf/odtReader"), import("../../formats/odf/odfHtml")]).then(
    () => {},
    () => {},
  );
}
