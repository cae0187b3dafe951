// Page side of the host bridge. The host runs this function once per page,
// before any page script, with { key, label, mediaBase?, ...page values } for
// this run and window.
function installBridge(init) {
  "use strict";
  if (window.__QUILLFERN__) return;
  const listeners = new Map();

  function invoke(cmd, args, options) {
    const headers = {};
    const extra = (options && options.headers) || {};
    for (const name of Object.keys(extra)) headers[name] = String(extra[name]);
    let body;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      body = args;
      headers["Content-Type"] = "application/octet-stream";
    } else {
      body = JSON.stringify(args === undefined ? {} : args);
      headers["Content-Type"] = "application/json";
    }
    headers["Quillfern-Invoke-Key"] = init.key;
    return fetch("ipc://localhost/" + encodeURIComponent(String(cmd)), {
      method: "POST",
      body,
      headers,
      cache: "no-store",
    }).then(
      (response) =>
        response.text().then((text) => {
          if (!response.ok) throw text || "The host refused the request.";
          // A text answer comes as it is; everything else as JSON.
          const type = response.headers.get("Content-Type") || "";
          if (type.startsWith("text/plain")) return text;
          return text === "" ? null : JSON.parse(text);
        }),
      (error) => {
        throw String((error && error.message) || error);
      },
    );
  }

  function listen(event, handler) {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = { handler };
    set.add(entry);
    return () => set.delete(entry);
  }

  function deliver(event, payload) {
    const set = listeners.get(event);
    if (!set) return;
    for (const entry of Array.from(set)) {
      try {
        entry.handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  const bridge = { label: init.label, invoke, listen };
  // The host's values for its pages: mediaBase (where audio and video are
  // read over http; absent when the host has none), siteBase (the product web
  // site). The key stays out of the page's reach.
  for (const name of Object.keys(init)) {
    if (name !== "key" && !name.startsWith("__") && !(name in bridge)) bridge[name] = init[name];
  }
  // The host delivers events through this hidden member.
  Object.defineProperty(bridge, "__deliver", { value: deliver });
  Object.defineProperty(window, "__QUILLFERN__", {
    value: Object.freeze(bridge),
    enumerable: true,
  });
}
