/**
 * The one global object the host puts into every page of its own origin
 * before any page script runs. Only `src/platform` touches it.
 */
export interface HostBridge {
  /** Label of this window: "main" or "pop-<milliseconds>". */
  readonly label: string;
  /**
   * Prefix of the host's http address for local files
   * ("http://127.0.0.1:<port>/<secret>/"), followed by the encoded path;
   * absent when the host serves none.
   */
  readonly mediaBase?: string;
  /**
   * Prefix of a local file's address on the local-file scheme, followed by
   * the encoded path: "asset://localhost/" (Linux), "http://asset.localhost/"
   * (Windows).
   */
  readonly assetBase?: string;
  /** Prefix of a command's address: "ipc://localhost/" or "http://ipc.localhost/". */
  readonly ipcBase?: string;
  /** The product web site: https, no trailing slash (a host setting). */
  readonly siteBase?: string;
  /** The support e-mail address, the `support_email` setting. */
  readonly supportEmail?: string;
  /**
   * Calls a program command ("stat_document") or a platform command
   * ("plugin:<set>|<name>"). `args` is a JSON-serialisable object, or bytes
   * (Uint8Array / ArrayBuffer) sent as the raw body. Resolves with the JSON
   * answer; rejects with the failure text (a string).
   */
  invoke(
    cmd: string,
    args?: unknown,
    options?: { headers?: Record<string, string> },
  ): Promise<unknown>;
  /** Listens to an event sent to this window; returns the unlisten function. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __QUILLFERN__?: HostBridge;
  }
}
