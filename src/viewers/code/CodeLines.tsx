import { useEffect, useMemo, useState, type CSSProperties } from "react";

import { colourLines, MAX_COLOUR_LENGTH, plainLinesHtml, useScheme, type Scheme } from "../../highlight";

interface Coloured {
  lines: readonly string[];
  scheme: Scheme;
  html: string;
}

/**
 * Numbered lines: plain at once, replaced by the coloured lines when their
 * colouring for the same lines and scheme ends.
 */
export function CodeLines(props: {
  lines: readonly string[];
  /** UTF-16 length of the whole text, for the colouring limit. */
  length: number;
  language: string | undefined;
  wrap: boolean;
}) {
  const { lines, language } = props;
  const scheme = useScheme();
  const plain = useMemo(() => plainLinesHtml(lines), [lines]);
  const large = props.length > MAX_COLOUR_LENGTH;
  const [coloured, setColoured] = useState<Coloured | null>(null);

  useEffect(() => {
    if (large || !language) return;
    let stopped = false;
    colourLines(lines, language, scheme, () => stopped).then(
      (html) => {
        if (!stopped && html !== null) setColoured({ lines, scheme, html });
      },
      (error: unknown) => console.warn("Could not colour the code", error),
    );
    return () => {
      stopped = true;
    };
  }, [lines, language, scheme, large]);

  const html =
    coloured && coloured.lines === lines && coloured.scheme === scheme ? coloured.html : plain;
  const digits = String(lines.length).length;
  return (
    <>
      {large && <p className="code-note">This file is large, so it is shown without colours.</p>}
      <div
        className={`code-view${props.wrap ? " wrap" : ""}`}
        style={{ "--code-digits": digits } as CSSProperties}
        dangerouslySetInnerHTML={{ __html: html }}
      />
    </>
  );
}
