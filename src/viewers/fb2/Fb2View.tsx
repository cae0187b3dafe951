import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { MouseEvent } from "react";

import { errorText, openUrl } from "../../platform";
import { ContentsMenu } from "../services/ContentsMenu";
import type { Outline, OutlineEntry } from "../services/ContentsMenu";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useStatistics } from "../services/contexts";
import { countLabel } from "../services/countLabel";
import { useByteLoader } from "../services/loaders";
import type { ViewerProps } from "../types";
import type { Fb2Book } from "./readFb2";
import { findById, headingOutline } from "./outline";
import "./Fb2View.css";

type Read = { state: "loading" } | { state: "ready"; book: Fb2Book } | { state: "error"; message: string };

export const READ_FAILED = "This book could not be read. ";

function useFb2(doc: ViewerProps["doc"]): Read {
  const bytes = useByteLoader(doc);
  const [read, setRead] = useState<Read>({ state: "loading" });
  useEffect(() => {
    if (bytes.state === "error") setRead({ state: "error", message: bytes.message });
    if (bytes.state !== "ready") return;
    let current = true;
    import("./readFb2")
      .then(({ readFb2 }) => {
        const book = readFb2(new Uint8Array(bytes.value));
        if (current) setRead({ state: "ready", book });
      })
      .catch((error: unknown) => current && setRead({ state: "error", message: READ_FAILED + errorText(error) }));
    return () => {
      current = false;
    };
  }, [bytes]);
  return read;
}

export function Fb2View({ doc }: ViewerProps) {
  const read = useFb2(doc);
  if (read.state === "loading") return <LoadingView />;
  if (read.state === "error") return <FailureView message={read.message} />;
  return <Fb2Book doc={doc} book={read.book} />;
}

function Fb2Book({ doc, book }: { doc: ViewerProps["doc"]; book: Fb2Book }) {
  const content = useRef<HTMLDivElement>(null);
  const [entries, setEntries] = useState<OutlineEntry<string>[]>([]);

  useStatistics(doc, [countLabel(book.words, "word")]);

  useLayoutEffect(() => {
    const element = content.current;
    if (!element) return;
    element.replaceChildren(book.page.cloneNode(true));
    setEntries(headingOutline(element));
  }, [book]);

  // Ids are looked up inside this book only: another pane may show a book
  // with the same ids.
  const scrollTo = (id: string) => {
    const element = content.current && findById(content.current, id);
    element?.scrollIntoView({ block: "start" });
  };

  const outline: Outline<string> | null = useMemo(
    () => (entries.length === 0 ? null : { items: entries, go: (entry) => scrollTo(entry.target) }),
    [entries],
  );

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const link = (event.target as Element).closest?.("a");
    const href = link?.getAttribute("href");
    if (!link || href === null || href === undefined) return;
    event.preventDefault();
    if (href.startsWith("#")) scrollTo(fragmentId(href.slice(1)));
    else if (/^(https?:|mailto:)/i.test(href)) openUrl(href).catch((error: unknown) => console.error(error));
  };

  return (
    <>
      <ViewerToolbar>
        <ContentsMenu outline={outline} />
      </ViewerToolbar>
      <div className="fb2" onClick={onClick}>
        {(book.title || book.authors.length > 0) && (
          <header className="fb2-head">
            {book.title && <h1>{book.title}</h1>}
            {book.authors.length > 0 && <p className="fb2-authors">{book.authors.join(", ")}</p>}
          </header>
        )}
        <div ref={content} className="fb2-content" />
      </div>
    </>
  );
}

/** The id a "#" link names; one that cannot be percent-decoded is used as written. */
function fragmentId(fragment: string): string {
  try {
    return decodeURIComponent(fragment);
  } catch {
    return fragment;
  }
}
