import { CircleCheck, Crop, LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";
import type { FormEvent } from "react";
import { createPortal } from "react-dom";

import { Icon, IconButton } from "../../components";
import { siteBase } from "../../platform";
import { isString, readStored, writeStored } from "../../settings";
import { Busy } from "../../viewers/services/ViewerMessages";
import type { ReportRequest } from "../seams/reportRequest";
import { AreaPicker } from "./AreaPicker";
import { renderScreenshot } from "./clients";
import {
  type DetailRow,
  type DocContext,
  KINDS,
  type KindId,
  failureDetails,
  kindOf,
  reportDetails,
  sendIssueReport,
  sheetMailDraft,
  supportAddress,
} from "./support";
import "./report.css";

export interface ReportSheetProps {
  context: DocContext | null;
  request: ReportRequest | null;
  onClose: () => void;
}

type Phase = "form" | "sending" | "sent" | "failed";

const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));

function siteHost(): string {
  try {
    return new URL(siteBase()).host;
  } catch {
    return siteBase();
  }
}

/** The issue-report form at the right edge of the main window. */
export function ReportSheet({ context, request, onClose }: ReportSheetProps) {
  const [kind, setKind] = useState<KindId>("bug");
  const [message, setMessage] = useState(request ? "A document didn't open.\n\n" : "");
  const [email, setEmail] = useState(() => readStored("contactEmail", "", isString));
  const [screenshot, setScreenshot] = useState<string | null>(null);
  const [appRows, setAppRows] = useState<DetailRow[]>([]);
  const [failRows, setFailRows] = useState<DetailRow[]>([]);
  const [phase, setPhase] = useState<Phase>("form");
  const [capturing, setCapturing] = useState(false);
  const [picker, setPicker] = useState<{ image: string; scale: number } | null>(null);

  const label = context?.label;
  const ext = context?.ext;
  useEffect(() => {
    let live = true;
    void reportDetails(label === undefined ? null : { label, ext: ext ?? "" }).then(
      (rows) => live && setAppRows(rows),
    );
    return () => {
      live = false;
    };
  }, [label, ext]);

  useEffect(() => {
    if (!request) return;
    let live = true;
    void failureDetails(request).then((rows) => live && setFailRows(rows));
    return () => {
      live = false;
    };
  }, [request]);

  useEffect(() => {
    if (capturing || picker) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [capturing, picker, onClose]);

  const rows = [...failRows, ...appRows];
  const sending = phase === "sending";

  const capture = async () => {
    setCapturing(true);
    try {
      await nextFrame();
      await nextFrame();
      const scale = window.devicePixelRatio || 1;
      const image = await renderScreenshot(document.body, {
        scale,
        width: window.innerWidth,
        height: window.innerHeight,
        filter: (node) =>
          !(node instanceof Element && node.classList.contains("side-sheet-backdrop")),
      });
      setPicker({ image, scale });
    } catch (e) {
      console.warn("screenshot:", e);
    } finally {
      setCapturing(false);
    }
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setPhase("sending");
    writeStored("contactEmail", email.trim());
    try {
      await sendIssueReport(kind, message, email, screenshot, rows);
      setPhase("sent");
    } catch (err) {
      console.error("issue report:", err);
      setPhase("failed");
    }
  };

  const mail = () => void sheetMailDraft(kind, message, rows);
  const chosen = kindOf(kind);

  return createPortal(
    <>
      <div
        className="side-sheet-backdrop"
        hidden={capturing || picker !== null}
        onMouseDown={() => {
          if (!sending) onClose();
        }}
      >
        <aside
          className="side-sheet report-sheet"
          role="dialog"
          aria-labelledby="report-title"
          onMouseDown={(e) => e.stopPropagation()}
        >
          <div className="side-sheet-head">
            <h2 id="report-title">Report an issue</h2>
            <IconButton label="Close" icon="close" align="end" disabled={sending} onClick={onClose} />
          </div>
          {phase === "sent" ? (
            <div className="report-body">
              <div className="status-page">
                <Icon name={CircleCheck} className="status-icon" />
                <h3>Report sent</h3>
                <p>We'll reply to {email.trim()}.</p>
                <button type="button" className="suggested pill" onClick={onClose}>
                  Done
                </button>
              </div>
            </div>
          ) : (
            <>
              <form
                id="report-form"
                className="report-body report-form"
                onSubmit={(e) => void submit(e)}
              >
                <div className="segmented report-kinds" role="radiogroup" aria-label="Report type">
                  {KINDS.map((k) => (
                    <label key={k.id}>
                      <input
                        type="radio"
                        name="kind"
                        value={k.id}
                        checked={kind === k.id}
                        disabled={sending}
                        onChange={() => setKind(k.id)}
                      />
                      <Icon name={k.icon} />
                      {k.label}
                    </label>
                  ))}
                </div>
                <label>
                  Message
                  <textarea
                    rows={5}
                    required
                    placeholder={chosen.placeholder}
                    disabled={sending}
                    value={message}
                    onChange={(e) => setMessage(e.target.value)}
                  />
                </label>
                <label>
                  Email
                  <input
                    type="email"
                    required
                    autoComplete="email"
                    placeholder="you@example.com"
                    disabled={sending}
                    value={email}
                    onChange={(e) => setEmail(e.target.value)}
                  />
                  <small>We reply here.</small>
                </label>
                <div className="report-screenshot">
                  <span>
                    Screenshot <span className="dim">(optional)</span>
                  </span>
                  <div className="report-screenshot-row">
                    {screenshot ? (
                      <img src={screenshot} alt="The area that will be sent" />
                    ) : (
                      <button
                        type="button"
                        className="report-screenshot-empty"
                        aria-label="Pick an area for a screenshot"
                        disabled={sending}
                        onClick={() => void capture()}
                      >
                        <Icon name={Crop} />
                      </button>
                    )}
                    <div className="report-screenshot-side">
                      <div className="report-screenshot-actions">
                        {screenshot ? (
                          <>
                            <button type="button" className="small" disabled={sending} onClick={() => void capture()}>
                              Retake
                            </button>
                            <button
                              type="button"
                              className="flat small destructive-text"
                              disabled={sending}
                              onClick={() => setScreenshot(null)}
                            >
                              Remove
                            </button>
                          </>
                        ) : (
                          <button type="button" className="small" disabled={sending} onClick={() => void capture()}>
                            Pick an area
                          </button>
                        )}
                      </div>
                      <small>
                        Only this area is sent. It can show part of your document, so check it shows
                        nothing private.
                      </small>
                    </div>
                  </div>
                </div>
                <details className="report-payload" open={failRows.length > 0 || undefined}>
                  <summary>
                    {failRows.length > 0
                      ? "Also sent: the error, app version, system, kind of file"
                      : "Also sent: app version, system, kind of file"}
                  </summary>
                  <dl>
                    {rows.map((r) => (
                      <div key={r.property}>
                        <dt>{r.label}</dt>
                        <dd>{r.value}</dd>
                      </div>
                    ))}
                  </dl>
                  <small>
                    Stored by PostHog in the EU, with your email, so we can see who sent it.
                    Screenshots stay on {siteHost()} for 90 days. We never send your files, their
                    names, or your usage ID.
                  </small>
                </details>
                {phase === "failed" && (
                  <p className="report-error" role="alert">
                    The report did not send.{" "}
                    <a
                      href={`mailto:${supportAddress()}`}
                      onClick={(e) => {
                        e.preventDefault();
                        mail();
                      }}
                    >
                      Email it instead
                    </a>
                  </p>
                )}
              </form>
              <div className="side-sheet-foot">
                <button type="submit" form="report-form" className="suggested report-send" disabled={sending}>
                  {sending ? <Busy text="Sending" icon={LoaderCircle} /> : "Send report"}
                </button>
              </div>
            </>
          )}
        </aside>
      </div>
      {picker && (
        <AreaPicker
          image={picker.image}
          scale={picker.scale}
          onPick={(png) => {
            setScreenshot(png);
            setPicker(null);
          }}
          onCancel={() => setPicker(null)}
        />
      )}
    </>,
    document.body,
  );
}
