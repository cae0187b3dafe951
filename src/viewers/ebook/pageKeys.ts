import { isTyping } from "../comic/useKeys";

interface Turner {
  next(): Promise<void>;
  prev(): Promise<void>;
  left(): Promise<void>;
  right(): Promise<void>;
}

/** The page turn a key asks for, or null (modifier keys and typing excepted). */
export function pageKey(event: KeyboardEvent, reader: Turner): (() => Promise<void>) | null {
  if (event.metaKey || event.ctrlKey || event.altKey || isTyping(event.target)) return null;
  switch (event.key) {
    case "ArrowLeft":
      return reader.left;
    case "ArrowRight":
      return reader.right;
    case "PageUp":
      return reader.prev;
    case "PageDown":
      return reader.next;
    case " ":
      return event.shiftKey ? reader.prev : reader.next;
    default:
      return null;
  }
}
