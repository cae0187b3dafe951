// Parts of the main window that no first paint needs. Each loads, as a chunk
// of its own, when it is first shown; until then its place stays empty.
import { lazy } from "react";

export const CommandMenu = lazy(() =>
  import("./commandMenu/CommandMenu").then((m) => ({ default: m.CommandMenu })),
);
export const WhatsNewSheet = lazy(() =>
  import("./whatsNew/WhatsNewSheet").then((m) => ({ default: m.WhatsNewSheet })),
);
export const DefaultAppsSheet = lazy(() =>
  import("./defaultApps/DefaultAppsSheet").then((m) => ({ default: m.DefaultAppsSheet })),
);
export const AnnouncementBar = lazy(() =>
  import("./announcements/AnnouncementViews").then((m) => ({ default: m.AnnouncementBar })),
);
export const AnnouncementCard = lazy(() =>
  import("./announcements/AnnouncementViews").then((m) => ({ default: m.AnnouncementCard })),
);
export const UsageBanner = lazy(() => import("./UsageBanner").then((m) => ({ default: m.UsageBanner })));
