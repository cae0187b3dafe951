import { useCallback, useEffect, useState } from "react";

import { inApp, invoke } from "../../platform";
import { readStored, writeStored } from "../../settings";
import {
  type Announcement,
  type AnnouncementState,
  CLOCK_MS,
  POLL_MS,
  dismiss as dismissIn,
  later as laterIn,
  pick,
  readState,
  storedState,
} from "./pick";

export const STATE_KEY = "announcements";

export interface Announcements {
  item: Announcement | null;
  now: number;
  dismiss: (id: string) => void;
  later: (id: string) => void;
  followed: (id: string) => void;
}

const anything = (_: unknown): _ is unknown => true;

/** Polls the site's announcements and picks the one to show now. */
export function useAnnouncements(): Announcements {
  const [list, setList] = useState<Announcement[]>([]);
  const [state, setState] = useState<AnnouncementState>(() =>
    readState(readStored<unknown>(STATE_KEY, null, anything)),
  );
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => writeStored(STATE_KEY, storedState(state)), [state]);

  useEffect(() => {
    if (!inApp) return;
    let live = true;
    const fetchList = () =>
      invoke<Announcement[]>("announcements")
        .then((answer) => live && Array.isArray(answer) && setList(answer))
        .catch((e: unknown) => console.error("announcements:", e));
    void fetchList();
    const poll = setInterval(fetchList, POLL_MS);
    return () => {
      live = false;
      clearInterval(poll);
    };
  }, []);

  useEffect(() => {
    const clock = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => clearInterval(clock);
  }, []);

  const dismiss = useCallback((id: string) => setState((s) => dismissIn(s, id)), []);
  const later = useCallback((id: string) => setState((s) => laterIn(s, id, Date.now())), []);
  const followed = useCallback((_: string) => {}, []);

  return { item: pick(list, now, state), now, dismiss, later, followed };
}
