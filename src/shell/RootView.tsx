// Placeholder main view; the real one composes the sidebar, panes and bars.
export function RootView() {
  return <div className="window" data-view="root" />;
}
