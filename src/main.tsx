// Flags first: the existing-user flag must see storage before any write.
import "./settings/flags";
import "./theme/theme.css";
import { createRoot } from "react-dom/client";
import {
  chooseView,
  installViolationReporter,
  markPlatform,
  TYPEFACE_WAIT_MS,
  waitForTypeface,
} from "./app/bootstrap";
import { App } from "./app/App";
import { installWindowErrorListeners } from "./app/windowErrors";
import { inApp, installDragRegions, windowLabel } from "./platform";
import { takeLaunchFilesEarly } from "./shell/launchFiles";
import { warmUpLater } from "./viewers/warmUp";

markPlatform();
installViolationReporter();
installWindowErrorListeners();
installDragRegions();

const view = chooseView(inApp, windowLabel());
// The viewers of the launch files start loading, and their engines load,
// before the first render takes the thread.
const launch = inApp && view === "root" ? takeLaunchFilesEarly(TYPEFACE_WAIT_MS) : null;

void Promise.all([waitForTypeface(), launch]).then(() => {
  createRoot(document.getElementById("root")!).render(<App view={view} />);
  // The main window readies the common viewers once it sits idle.
  if (inApp && view === "root") warmUpLater();
});
