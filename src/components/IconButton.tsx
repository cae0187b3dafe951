import type { ButtonHTMLAttributes, ReactNode } from "react";
import { Icon, type IconSource } from "./Icon";

export type TipPlacement = "below" | "above" | "left";
export type TipAlign = "start" | "center" | "end";

const PLACEMENT: Record<TipPlacement, string> = {
  below: "bottom",
  above: "top",
  left: "left",
};

export interface IconButtonProps
  extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  label: string;
  icon?: IconSource;
  iconSize?: number;
  tip?: TipPlacement;
  align?: TipAlign;
  flat?: boolean;
  /** Drawn in place of the icon. */
  children?: ReactNode;
}

/** A round button that carries only an icon; its label is the tooltip. */
export function IconButton({
  label,
  icon = "document",
  iconSize,
  tip = "below",
  align = "center",
  flat = true,
  className,
  children,
  ...rest
}: IconButtonProps) {
  const classes = [flat ? "flat" : "", "circular", className ?? ""]
    .filter(Boolean)
    .join(" ");
  return (
    <button
      aria-label={label}
      {...rest}
      type="button"
      className={classes}
      data-tooltip={label}
      data-placement={PLACEMENT[tip]}
      data-tip-align={align === "center" ? undefined : align}
    >
      {children ?? <Icon name={icon} size={iconSize} />}
    </button>
  );
}
