// Placeholder pop-out view; the real one shows the window's one document.
export function PopOutView() {
  return <div className="pop" data-view="pop" />;
}
