import { useEffect, useRef, type ReactNode } from "react";

interface PopoverProps {
  open: boolean;
  onClose: () => void;
  label: string;
  className?: string;
  children?: ReactNode;
}

/**
 * A small dialog anchored in its parent (the `popover-anchor`, which also
 * holds the button that opens it). A press outside that parent or Escape
 * anywhere closes it.
 */
export function Popover({ open, onClose, label, className, children }: PopoverProps) {
  const ref = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    if (!open) return;
    const onPointer = (e: MouseEvent) => {
      const scope = ref.current?.parentElement ?? ref.current;
      if (scope && e.target instanceof Node && scope.contains(e.target)) return;
      close.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close.current();
    };
    document.addEventListener("mousedown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  if (!open) return null;
  return (
    <div
      ref={ref}
      role="dialog"
      aria-label={label}
      className={className ? `popover ${className}` : "popover"}
    >
      {children}
    </div>
  );
}
