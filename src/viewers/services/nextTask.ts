// Giving the window a turn between pieces of long work.

/**
 * Resolves in a new task, so the window can draw and answer input first
 * (awaiting a resolved promise would continue in the same task).
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof MessageChannel === "undefined") {
      setTimeout(resolve, 0);
      return;
    }
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * Resolves at the next animation frame (in a task where there are none), or
 * after `limitMs` when given, for a window that draws no frames while hidden.
 */
export function nextFrame(limitMs?: number): Promise<void> {
  if (typeof requestAnimationFrame === "undefined") return nextTask();
  return new Promise((resolve) => {
    const timer = limitMs === undefined ? undefined : setTimeout(resolve, limitMs);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}
