// The sheet viewer's first-use parts, made ahead of the first table of a
// window: a delimited-text worker reads a two-line table, and the column
// measuring sets up its contexts on it.
const SAMPLE = "name,amount\nAnn,12.50\n";

export async function warmUp(): Promise<void> {
  try {
    const [{ parseSheets }, { prepareColumnWidths }] = await Promise.all([
      import("./sheetClient"),
      import("./useColumnWidths"),
    ]);
    const bytes = new TextEncoder().encode(SAMPLE).buffer as ArrayBuffer;
    const [sheet] = await parseSheets(bytes, "csv").promise;
    if (sheet) prepareColumnWidths(sheet, 1);
  } catch {
    // the first table does it then
  }
}
