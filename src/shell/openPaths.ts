import { errorText } from "../platform";
import type { DocumentRecord } from "../viewers/types";
import { baseName, normalizePath } from "../viewers/services/paths";

export interface OpenSteps {
  /** True when the documents list (as last drawn) holds the path. */
  isOpen(path: string): boolean;
  stat(path: string): Promise<DocumentRecord>;
  /** A fresh record came in: add or replace it, count the opening. */
  added(record: DocumentRecord): void;
  /** Sets (text) or clears (null) the error banner. */
  banner(text: string | null): void;
}

/**
 * Examines the paths one after another, each in its normal form and once.
 * Answers the paths that count as opened, in the given order; a failure puts
 * "<name>: <error>" in the banner and a later success clears it.
 */
export async function openEach(paths: readonly string[], steps: OpenSteps): Promise<string[]> {
  const opened: string[] = [];
  for (const path of new Set(paths.map(normalizePath))) {
    if (steps.isOpen(path)) {
      opened.push(path);
      continue;
    }
    try {
      const record = await steps.stat(path);
      steps.added(record);
      opened.push(record.path);
      steps.banner(null);
    } catch (e) {
      steps.banner(`${baseName(path)}: ${errorText(e)}`);
    }
  }
  return opened;
}
