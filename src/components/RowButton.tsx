import { Icon, type IconSource } from "./Icon";

interface RowButtonProps {
  icon: IconSource;
  label: string;
  disabled?: boolean;
  onClick?: () => void;
}

/** A full-width row with an icon and a label, for menus and lists. */
export function RowButton({ icon, label, disabled, onClick }: RowButtonProps) {
  return (
    <button type="button" className="row" disabled={disabled} onClick={onClick}>
      <Icon name={icon} />
      <span className="row-title">{label}</span>
    </button>
  );
}
