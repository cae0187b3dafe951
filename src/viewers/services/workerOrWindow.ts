// One worker for the window's life that answers requests by id. If it cannot
// start, or fails, every waiting and later request runs in the window instead.

export interface WorkerOrWindowOptions<Req, Res, Answer> {
  start: () => Worker;
  inWindow: (request: Req) => Promise<Res>;
  /** The message that carries a request, and what it hands over. */
  message: (id: number, request: Req) => { data: unknown; transfer?: Transferable[] };
  /** The request's id and its result or failure text. */
  answer: (data: Answer) => { id: number; value: Res } | { id: number; error: string };
}

export function workerOrWindow<Req, Res, Answer>(
  options: WorkerOrWindowOptions<Req, Res, Answer>,
): (request: Req) => Promise<Res> {
  interface Waiting {
    request: Req;
    resolve: (value: Res) => void;
    reject: (error: Error) => void;
  }
  let worker: Worker | null = null;
  let broken = false;
  let next = 0;
  const waiting = new Map<number, Waiting>();

  const giveUp = () => {
    broken = true;
    worker?.terminate();
    worker = null;
    const pending = [...waiting.values()];
    waiting.clear();
    for (const entry of pending) options.inWindow(entry.request).then(entry.resolve, entry.reject);
  };

  const startWorker = () => {
    const made = options.start();
    made.onmessage = (event: MessageEvent<Answer>) => {
      const answer = options.answer(event.data);
      const entry = waiting.get(answer.id);
      if (!entry) return;
      waiting.delete(answer.id);
      if ("error" in answer) entry.reject(new Error(answer.error));
      else entry.resolve(answer.value);
    };
    made.onerror = (event) => {
      event.preventDefault();
      giveUp();
    };
    return made;
  };

  return (request) => {
    if (broken || typeof Worker === "undefined") return options.inWindow(request);
    try {
      worker ??= startWorker();
    } catch {
      broken = true;
      return options.inWindow(request);
    }
    const id = next++;
    const current = worker;
    return new Promise<Res>((resolve, reject) => {
      waiting.set(id, { request, resolve, reject });
      const { data, transfer } = options.message(id, request);
      current.postMessage(data, transfer ?? []);
    });
  };
}
