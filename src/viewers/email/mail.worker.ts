// Parses a message off the window's thread.
import { parseMessage } from "./parseMessage";

self.onmessage = async (event: MessageEvent<ArrayBuffer>) => {
  try {
    const message = await parseMessage(event.data);
    const transfer = message.attachments
      .map((a) => a.content)
      .filter((c): c is ArrayBuffer => c instanceof ArrayBuffer);
    (self as unknown as Worker).postMessage({ ok: true, message }, transfer);
  } catch (e) {
    (self as unknown as Worker).postMessage({ ok: false, error: e instanceof Error ? e.message : String(e) });
  }
};
