import { Suspense, lazy, useEffect, useState } from "react";

import { REPORT_EVENT, type ReportRequest } from "../seams/reportRequest";
import type { DocContext } from "./support";

// The form and what sends it load with the first request.
const loadSupport = () => import("./support");
const ReportSheet = lazy(() => import("./ReportSheet").then((m) => ({ default: m.ReportSheet })));

interface Open {
  key: string;
  /** Bumped when a request replaces the sheet with a fresh one. */
  serial: number;
  request: ReportRequest | null;
}

const NO_PATH = "\u0000settings";

/** Answers report requests with the report sheet, or a mail draft without support. */
export function ReportHost({ context }: { context: DocContext | null }) {
  const [open, setOpen] = useState<Open | null>(null);

  useEffect(() => {
    let live = true;
    const onRequest = (e: Event) => {
      const detail = ((e as CustomEvent).detail ?? null) as ReportRequest | null;
      void loadSupport().then(async ({ mailDraft, supportConfig }) => {
        const cfg = await supportConfig();
        if (!live) return;
        if (!cfg) {
          void mailDraft();
          return;
        }
        const key = detail?.path ?? NO_PATH;
        setOpen((prev) =>
          prev && prev.key === key
            ? { ...prev, request: detail }
            : { key, serial: (prev?.serial ?? 0) + 1, request: detail },
        );
      });
    };
    window.addEventListener(REPORT_EVENT, onRequest);
    return () => {
      live = false;
      window.removeEventListener(REPORT_EVENT, onRequest);
    };
  }, []);

  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <ReportSheet
        key={open.serial}
        context={context}
        request={open.request}
        onClose={() => setOpen(null)}
      />
    </Suspense>
  );
}
