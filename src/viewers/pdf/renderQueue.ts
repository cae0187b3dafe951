// Draws pages one at a time, nearest to the reader's place first, so that
// the page being read is not held up by the ones around it.

type Job = { distance: () => number; run: () => Promise<unknown> };

export class RenderQueue {
  #waiting = new Set<Job>();
  #running = 0;

  constructor(private readonly limit = 1) {}

  /**
   * Queues `run`; `distance` ranks the job (lower first) when a slot frees.
   * Answers a function that withdraws the job if it has not started yet.
   */
  add(distance: () => number, run: () => Promise<unknown>): () => void {
    const job = { distance, run };
    this.#waiting.add(job);
    this.#next();
    return () => {
      this.#waiting.delete(job);
    };
  }

  #next(): void {
    while (this.#running < this.limit && this.#waiting.size > 0) {
      let best: Job | null = null;
      for (const job of this.#waiting) {
        if (!best || job.distance() < best.distance()) best = job;
      }
      this.#waiting.delete(best!);
      this.#running += 1;
      best!
        .run()
        .catch(() => {})
        .finally(() => {
          this.#running -= 1;
          this.#next();
        });
    }
  }
}
