import { afterEach, describe, expect, it, vi } from "vitest";

import { NO_ANSWER, WORKBOOK_TIME_LIMIT, WORKBOOK_TOO_SLOW, isDelimited, parseSheets } from "./sheetClient";

/** A worker that records what it is sent and answers only when told. */
class FakeWorker {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  posted: unknown[] = [];
  ended = false;
  postMessage(message: unknown) {
    this.posted.push(message);
  }
  terminate() {
    this.ended = true;
  }
  answer(data: unknown) {
    this.onmessage?.({ data } as MessageEvent);
  }
  fail(message: string) {
    this.onerror?.({ message, preventDefault() {} } as ErrorEvent);
  }
}

function start(ext: string, timeLimit?: number) {
  const worker = new FakeWorker();
  const job = parseSheets(new ArrayBuffer(4), ext, timeLimit, () => worker as unknown as Worker);
  return { worker, job };
}

afterEach(() => vi.useRealTimers());

describe("parsing workers", () => {
  it("picks the delimited-text worker for csv, tsv and tab only", () => {
    expect(["csv", "tsv", "tab", "xlsx", "ods"].map(isDelimited)).toEqual([true, true, true, false, false]);
  });

  it("takes the first answer's sheets and ends the worker", async () => {
    const { worker, job } = start("csv");
    expect(worker.posted).toEqual([{ source: expect.any(ArrayBuffer), ext: "csv" }]);
    worker.answer({ sheets: [] });
    await expect(job.promise).resolves.toEqual([]);
    expect(worker.ended).toBe(true);
  });

  // [answer or error, message]
  it.each([
    [{ error: "Could not read this workbook. File is password-protected" }, "Could not read this workbook. File is password-protected"],
    [{}, NO_ANSWER],
    [null, NO_ANSWER],
  ])("fails on the answer %j", async (data, message) => {
    const { worker, job } = start("xlsx");
    worker.answer(data);
    await expect(job.promise).rejects.toThrow(message);
    expect(worker.ended).toBe(true);
  });

  it("fails with a worker error's message, or the fixed one without", async () => {
    const first = start("xlsx");
    first.worker.fail("Out of memory");
    await expect(first.job.promise).rejects.toThrow("Out of memory");
    const second = start("xlsx");
    second.worker.fail("");
    await expect(second.job.promise).rejects.toThrow(NO_ANSWER);
  });

  it("ends a workbook that runs too long, but never a delimited file", async () => {
    vi.useFakeTimers();
    const slow = start("xlsx");
    const csv = start("csv");
    const failed = expect(slow.job.promise).rejects.toThrow(WORKBOOK_TOO_SLOW);
    vi.advanceTimersByTime(WORKBOOK_TIME_LIMIT);
    await failed;
    expect(slow.worker.ended).toBe(true);
    expect(csv.worker.ended).toBe(false);
    expect(WORKBOOK_TOO_SLOW).toMatch(/^Could not read this workbook\. /);
  });

  it("drops everything once cancelled", () => {
    const { worker, job } = start("ods");
    job.cancel();
    expect(worker.ended).toBe(true);
  });
});
