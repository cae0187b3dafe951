import "./PlainView.css";

/** Text shown verbatim, never read as markup. */
export function PlainView({ text }: { text: string }) {
  return (
    <pre className="plain">
      <code>{text}</code>
    </pre>
  );
}
