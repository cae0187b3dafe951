import { createRoot } from "react-dom/client";
import "./theme/theme.css";
import { RootView } from "./shell/RootView";

createRoot(document.getElementById("root")!).render(<RootView />);
