// A stand-in for the host's bridge in tests: records every call, answers
// from handlers, and delivers events to the page's listeners.
import { setHostBridge } from "./bridge";
import type { HostBridge } from "./hostBridge";

export type FakeHandler = (args: unknown) => unknown;

export interface FakeHost {
  bridge: HostBridge;
  /** Every call so far, in order. */
  calls: { cmd: string; args: unknown }[];
  /** Answers `cmd` with the handler's value (a thrown value rejects). */
  handle(cmd: string, handler: FakeHandler): void;
  /** Delivers an event to this window's listeners. */
  fire(event: string, payload?: unknown): void;
  /** How many listeners an event has now. */
  listeners(event: string): number;
  /** Leaves the app: the page runs as in a plain browser again. */
  uninstall(): void;
}

/**
 * Installs a fake bridge as the page's host, with the host's page `values`
 * (assetBase, mediaBase, siteBase). A command without a handler answers null.
 */
export function installFakeHost(
  label = "main",
  values: Pick<
    HostBridge,
    "assetBase" | "mediaBase" | "siteBase" | "supportEmail"
  > = {},
): FakeHost {
  const handlers = new Map<string, FakeHandler>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: { cmd: string; args: unknown }[] = [];
  const bridge: HostBridge = {
    label,
    ...values,
    invoke(cmd, args) {
      calls.push({ cmd, args });
      const handler = handlers.get(cmd);
      try {
        return Promise.resolve(handler ? handler(args) : null);
      } catch (e) {
        return Promise.reject(e);
      }
    },
    listen(event, handler) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      return () => set.delete(handler);
    },
  };
  setHostBridge(bridge);
  return {
    bridge,
    calls,
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    fire(event, payload = null) {
      for (const h of [...(listeners.get(event) ?? [])]) h(payload);
    },
    listeners: (event) => listeners.get(event)?.size ?? 0,
    uninstall: () => setHostBridge(undefined),
  };
}
