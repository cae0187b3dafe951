import { Icon } from "../../components";

export interface StartScreenProps {
  /** Paths being dragged over the window, or null. */
  dragPaths: readonly string[] | null;
  open: () => void;
  defaultApps: () => void;
}

/** What an empty main window shows: an invitation to open or drop files. */
export function StartScreen({ dragPaths, open }: StartScreenProps) {
  const dragging = dragPaths !== null && dragPaths.length > 0;
  return (
    <div className={`status-page dropzone${dragging ? " active" : ""}`}>
      <Icon name="document" size={96} className="status-icon" />
      <h2>{dragging ? "Let go to open" : "Drop any document"}</h2>
      <p>PDFs, Word files, slides, pictures, code and more. It all stays on this computer.</p>
      <div className="dropzone-open">
        <button type="button" className="suggested pill" onClick={open}>
          <Icon name="folder" />
          Open Files
        </button>
        <span>or drag them in</span>
      </div>
    </div>
  );
}
