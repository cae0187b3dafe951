// Announcements for the tests: a plain news bar unless told otherwise.
import type { Announcement } from "./pick";

export function announcement(id: string, more: Partial<Announcement> = {}): Announcement {
  return {
    id,
    style: "bar",
    kind: "news",
    label: null,
    title: "Title " + id,
    message: null,
    action: { label: "Go", url: "https://x.example/" + id },
    starts: null,
    ends: null,
    plans: [],
    countdown: false,
    ...more,
  };
}
