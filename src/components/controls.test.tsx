import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { IconButton, type TipAlign, type TipPlacement } from "./IconButton";
import { Popover } from "./Popover";

describe("IconButton", () => {
  // [tip, align, data-placement, data-tip-align]
  it.each([
    ["below", "center", "bottom", null],
    ["above", "end", "top", "end"],
    ["left", "start", "left", "start"],
  ] as [TipPlacement, TipAlign, string, string | null][])(
    "tip %s, align %s",
    (tip, align, placement, tipAlign) => {
      render(<IconButton label="Zoom In" icon="zoom-in" tip={tip} align={align} />);
      const button = screen.getByRole("button", { name: "Zoom In" });
      expect(button.getAttribute("data-tooltip")).toBe("Zoom In");
      expect(button.getAttribute("data-placement")).toBe(placement);
      expect(button.getAttribute("data-tip-align")).toBe(tipAlign);
    },
  );

  it("is a flat circular button of type button with a hidden icon; attributes pass through", () => {
    const onClick = vi.fn();
    render(<IconButton label="Keep on Top" aria-pressed className="extra" onClick={onClick} />);
    const button = screen.getByRole("button", { name: "Keep on Top", pressed: true });
    expect(button.getAttribute("type")).toBe("button");
    expect(button.className).toBe("flat circular extra");
    const svg = button.querySelector("svg")!;
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("class")).toContain("icon");
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledOnce();
  });

  it("drops flat on request and takes content in place of the icon", () => {
    render(
      <IconButton label="Settings" flat={false}>
        <b>QF</b>
      </IconButton>,
    );
    const button = screen.getByRole("button", { name: "Settings" });
    expect(button.className).toBe("circular");
    expect(button.innerHTML).toBe("<b>QF</b>");
  });
});

describe("Popover", () => {
  function Anchored() {
    const [open, setOpen] = useState(false);
    return (
      <>
        <div className="popover-anchor">
          <IconButton label="Appearance" icon="palette" onClick={() => setOpen((o) => !o)} />
          <Popover open={open} onClose={() => setOpen(false)} label="Appearance">
            <button type="button">Dark</button>
          </Popover>
        </div>
        <button type="button">Elsewhere</button>
      </>
    );
  }
  const dialog = () => screen.queryByRole("dialog", { name: "Appearance" });
  const toggle = () => screen.getByRole("button", { name: "Appearance" });
  const press = (el: Element) => {
    fireEvent.mouseDown(el);
    fireEvent.click(el);
  };

  it("opens and closes from its own button without closing itself first", () => {
    render(<Anchored />);
    press(toggle());
    expect(dialog()).not.toBeNull();
    expect(dialog()!.className).toBe("popover");
    press(toggle());
    expect(dialog()).toBeNull();
  });

  it("stays open for presses inside and closes for a press outside", () => {
    render(<Anchored />);
    press(toggle());
    press(screen.getByRole("button", { name: "Dark" }));
    expect(dialog()).not.toBeNull();
    press(screen.getByRole("button", { name: "Elsewhere" }));
    expect(dialog()).toBeNull();
  });

  it("closes on Escape pressed anywhere and stops listening once closed", () => {
    const onClose = vi.fn();
    const view = render(
      <Popover open onClose={onClose} label="Help" className="help">
        x
      </Popover>,
    );
    fireEvent.keyDown(document.body, { key: "Enter" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledOnce();
    view.rerender(
      <Popover open={false} onClose={onClose} label="Help">
        x
      </Popover>,
    );
    fireEvent.keyDown(document.body, { key: "Escape" });
    fireEvent.mouseDown(document.body);
    expect(onClose).toHaveBeenCalledOnce();
  });
});
