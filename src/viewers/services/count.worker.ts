import { countText } from "./textCounts";

self.onmessage = (event: MessageEvent<string>) => {
  self.postMessage(countText(event.data));
};
