// Flags first: the existing-user flag must see storage before any write.
import "./settings/flags";
import "./theme/theme.css";
import { createRoot } from "react-dom/client";
import {
  chooseView,
  installViolationReporter,
  markPlatform,
  waitForTypeface,
} from "./app/bootstrap";
import { App } from "./app/App";
import { installWindowErrorListeners } from "./app/windowErrors";
import { inApp, installDragRegions, windowLabel } from "./platform";

markPlatform();
installViolationReporter();
installWindowErrorListeners();
installDragRegions();

void waitForTypeface().then(() => {
  const view = chooseView(inApp, windowLabel());
  createRoot(document.getElementById("root")!).render(<App view={view} />);
});
