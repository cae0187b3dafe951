import type { CSSProperties, ReactNode } from "react";
import { useEffect, useId, useState } from "react";

import { Popover } from "../components";
import { inApp, invoke, restart } from "../platform";
import { ACCENTS, SCHEMES, STYLES, useAppearance } from "../settings";
import type { Appearance } from "../settings";
import { isMac, splitTitleBar } from "../settings/flags";

// The title-bar choice exists only in the macOS build of the desktop shell.
const offersTitleBar = isMac && inApp;

export function AppearancePopover(props: { open: boolean; onClose: () => void }) {
  const [appearance, setAppearance] = useAppearance();
  const [split, setSplit] = useState(splitTitleBar);
  const set = (fields: Partial<Appearance>) =>
    setAppearance((a) => ({ ...a, ...fields }));

  useEffect(() => {
    if (!offersTitleBar) return;
    invoke<boolean>("title_bar_split")
      .then((answer) => setSplit(answer === true))
      .catch((e: unknown) => console.error("title_bar_split:", e));
  }, []);

  const chooseSplit = (next: boolean) => {
    setSplit(next);
    invoke("set_title_bar_split", { split: next }).catch((e: unknown) =>
      console.error("set_title_bar_split:", e),
    );
  };

  return (
    <Popover open={props.open} onClose={props.onClose} label="Appearance">
      <Segmented
        label="Style"
        options={STYLES}
        value={appearance.style}
        onChange={(style) => set({ style })}
      />
      <Segmented
        label="Colours"
        options={SCHEMES}
        value={appearance.scheme}
        onChange={(scheme) => set({ scheme })}
      />
      <Section label="Accent">
        {(id) => (
          <div className="swatches" role="radiogroup" aria-labelledby={id}>
            {ACCENTS.map((a) => (
              <label
                key={a.id}
                data-tooltip={a.label}
                style={{ "--swatch": a.swatch } as CSSProperties}
              >
                <input
                  type="radio"
                  name="accent"
                  aria-label={a.label}
                  checked={appearance.accent === a.id}
                  onChange={() => set({ accent: a.id })}
                />
              </label>
            ))}
          </div>
        )}
      </Section>
      {offersTitleBar && (
        <>
          <Segmented
            label="Title bar"
            options={[
              { id: "unified", label: "Unified" },
              { id: "split", label: "Split" },
            ]}
            value={split ? "split" : "unified"}
            onChange={(v) => chooseSplit(v === "split")}
          />
          {split !== splitTitleBar && (
            <p className="title-bar-note">
              Applies when Quillfern opens again.
              <button
                type="button"
                className="flat"
                onClick={() =>
                  restart().catch((e: unknown) => console.error("restart:", e))
                }
              >
                Restart now
              </button>
            </p>
          )}
        </>
      )}
    </Popover>
  );
}

function Section(props: {
  label: string;
  children: (labelId: string) => ReactNode;
}) {
  const id = useId();
  return (
    <>
      <div className="section-label" id={id}>
        {props.label}
      </div>
      {props.children(id)}
    </>
  );
}

function Segmented<T extends string>(props: {
  label: string;
  options: readonly { id: T; label: string }[];
  value: T;
  onChange: (value: T) => void;
}) {
  const name = useId();
  return (
    <Section label={props.label}>
      {(id) => (
        <div className="segmented" role="radiogroup" aria-labelledby={id}>
          {props.options.map((o) => (
            <label key={o.id}>
              <input
                type="radio"
                name={name}
                checked={props.value === o.id}
                onChange={() => props.onChange(o.id)}
              />
              {o.label}
            </label>
          ))}
        </div>
      )}
    </Section>
  );
}
