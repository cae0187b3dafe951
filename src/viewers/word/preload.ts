// The DOCX renderer, loaded ahead of the first Word document of a window.
export function warmUp(): Promise<void> {
  return import("docx-preview").then(
    () => {},
    () => {},
  );
}
