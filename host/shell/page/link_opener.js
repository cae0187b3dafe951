// Opens outside links with the default application: a primary click on an
// http, https, mailto or tel link whose target is "_blank", or with Ctrl or
// Shift held (neither Meta nor Alt), that the page left alone.
function installLinkOpener() {
  "use strict";
  const outside = /^(https?|mailto|tel):/i;
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    if (event.metaKey || event.altKey) return;
    const anchor = event
      .composedPath()
      .find((node) => node instanceof Element && node.closest && node.matches("a[href], area[href]"));
    if (!anchor) return;
    const href = anchor.href;
    if (typeof href !== "string" || !outside.test(href)) return;
    const blank = (anchor.getAttribute("target") || "").toLowerCase() === "_blank";
    if (!blank && !event.ctrlKey && !event.shiftKey) return;
    event.preventDefault();
    const bridge = window.__QUILLFERN__;
    if (bridge) bridge.invoke("plugin:opener|open_url", { url: href }).catch((e) => console.error(e));
  });
}
