// Page side of the host bridge. The host runs this function once per page,
// before any page script, with { key, label, mediaBase?, ...page values } for
// this run and window. Requests go as http POSTs to the bridge's address, or,
// when the host asks for it (__transport "message"), over the web view's
// message channel, which also brings the answers and the host's events.
function installBridge(init) {
  "use strict";
  if (window.__QUILLFERN__) return;
  const listeners = new Map();
  const channel = init.__transport === "message" ? window.chrome && window.chrome.webview : null;
  // Answers are matched by id; the prefix keeps a reloaded page from taking
  // answers meant for the page before it.
  const idPrefix = Math.random().toString(36).slice(2) + ".";
  let nextId = 1;
  const pending = new Map();

  function toBase64(data) {
    const bytes =
      data instanceof ArrayBuffer ? new Uint8Array(data) : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function invokeByMessage(cmd, args, options) {
    return new Promise((resolve, reject) => {
      const id = idPrefix + nextId++;
      const message = { id, key: init.key, cmd: String(cmd) };
      const extra = (options && options.headers) || {};
      const names = Object.keys(extra);
      if (names.length) {
        message.headers = {};
        for (const name of names) message.headers[name.toLowerCase()] = String(extra[name]);
      }
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) message.bytes = toBase64(args);
      else message.args = args === undefined ? {} : args;
      pending.set(id, { resolve, reject });
      try {
        channel.postMessage(message);
      } catch (error) {
        pending.delete(id);
        reject(String((error && error.message) || error));
      }
    });
  }

  function onHostMessage(event) {
    const data = event.data;
    if (!data || typeof data !== "object") return;
    if (typeof data.event === "string") {
      deliver(data.event, data.payload);
      return;
    }
    const call = pending.get(data.id);
    if (!call) return;
    pending.delete(data.id);
    if (data.ok) call.resolve(data.value === undefined ? null : data.value);
    else call.reject(String(data.error));
  }

  function invoke(cmd, args, options) {
    if (channel) return invokeByMessage(cmd, args, options);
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
    return fetch((init.ipcBase || "ipc://localhost/") + encodeURIComponent(String(cmd)), {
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
  // The host delivers events through this hidden member, or as messages.
  Object.defineProperty(bridge, "__deliver", { value: deliver });
  if (channel) channel.addEventListener("message", onHostMessage);
  Object.defineProperty(window, "__QUILLFERN__", {
    value: Object.freeze(bridge),
    enumerable: true,
  });
}
