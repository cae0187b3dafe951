import { useId } from "react";

export interface Choice<T extends string> {
  id: T;
  label: string;
  disabled?: boolean;
  /** Tooltip of the choice's label. */
  tip?: string;
}

/** A labelled two-way (or more) choice in the viewer toolbar. */
export function ViewChoice<T extends string>(props: {
  label: string;
  choices: readonly Choice<T>[];
  value: T;
  onChange: (value: T) => void;
}) {
  const name = useId();
  return (
    <div className="segmented view-choice" role="radiogroup" aria-label={props.label}>
      {props.choices.map((c) => (
        <label
          key={c.id}
          className={c.disabled ? "disabled" : undefined}
          data-tooltip={c.tip}
          data-placement={c.tip ? "bottom" : undefined}
        >
          <input
            type="radio"
            name={name}
            value={c.id}
            checked={props.value === c.id}
            disabled={c.disabled}
            onChange={() => props.onChange(c.id)}
          />
          {c.label}
        </label>
      ))}
    </div>
  );
}
