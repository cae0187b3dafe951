import { Icon, IconButton } from "../components";

/** A failure text over the panes; without `dismiss` it stays. */
export function ErrorBanner({ text, dismiss }: { text: string; dismiss?: () => void }) {
  return (
    <div className="banner" role="alert">
      <Icon name="warning" />
      <span className="banner-text" title={text}>
        {text}
      </span>
      {dismiss && <IconButton label="Dismiss" icon="close" align="end" onClick={dismiss} />}
    </div>
  );
}
