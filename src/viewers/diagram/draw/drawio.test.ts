import { deflateSync, strToU8 } from "fflate";
import { describe, expect, it } from "vitest";

import { clipToBox, drawDrawio, labelText, parseStyle } from "./drawio";

const page = (cells: string) =>
  `<mxfile><diagram id="p" name="Page-1"><mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>${cells}</root></mxGraphModel></diagram></mxfile>`;

const box = (id: string, x: number, y: number, w: number, h: number, style = "", extra = "") =>
  `<mxCell id="${id}" vertex="1" parent="1" style="${style}" ${extra}><mxGeometry x="${x}" y="${y}" width="${w}" height="${h}" as="geometry"/></mxCell>`;

const TWO_BOXES = page(
  box("a", 0, 0, 100, 40, "rounded=1;", 'value="Start"') +
    box("b", 200, 0, 100, 40, "ellipse;", 'value="End"') +
    `<mxCell id="e" edge="1" parent="1" source="a" target="b" value="go"><mxGeometry relative="1" as="geometry"/></mxCell>`,
);

function packed(xml: string): string {
  const model = /<mxGraphModel>.*<\/mxGraphModel>/s.exec(xml)![0];
  const raw = deflateSync(strToU8(encodeURIComponent(model)));
  return `<mxfile><diagram id="p">${btoa(String.fromCharCode(...raw))}</diagram></mxfile>`;
}

const serialise = (root: Element) => new XMLSerializer().serializeToString(root);
const texts = (root: Element) => [...root.querySelectorAll("text")].map((t) => [...t.children].map((s) => s.textContent).join("|"));

describe("drawDrawio", () => {
  it("draws a compressed page exactly as the same page saved plain", () => {
    expect(serialise(drawDrawio(packed(TWO_BOXES)))).toBe(serialise(drawDrawio(TWO_BOXES)));
  });

  it("draws shapes, labels and a connector that starts and ends on the borders", () => {
    const root = drawDrawio(TWO_BOXES);
    expect(root.querySelector("rect:not(:first-child)")?.getAttribute("rx")).toBe("6");
    expect(root.querySelector("ellipse")?.getAttribute("cx")).toBe("250");
    expect(texts(root)).toEqual(["Start", "End", "go"]);
    expect(root.querySelector("polyline")?.getAttribute("points")).toBe("100,20 200,20");
    expect(root.querySelectorAll("polygon")).toHaveLength(1); // the end arrowhead only
    expect(root.getAttribute("viewBox")).toBe("-20 -20 340 80");
  });

  it("uses a connector's own points when it has no shapes at its ends", () => {
    const root = drawDrawio(
      page(
        `<mxCell id="e" edge="1" parent="1" style="endArrow=none;startArrow=classic"><mxGeometry as="geometry">
          <mxPoint x="10" y="10" as="sourcePoint"/><mxPoint x="90" y="50" as="targetPoint"/>
          <Array as="points"><mxPoint x="50" y="10"/></Array></mxGeometry></mxCell>`,
      ),
    );
    expect(root.querySelector("polyline")?.getAttribute("points")).toBe("10,10 50,10 90,50");
    const heads = root.querySelectorAll("polygon");
    expect(heads).toHaveLength(1);
    expect(heads[0]!.getAttribute("points")!.startsWith("10,10 ")).toBe(true);
  });

  it("places a shape inside a container at the container's position plus its offset", () => {
    const root = drawDrawio(
      page(box("c", 100, 50, 300, 200, "swimlane;", 'value="Lane"') + box("k", 20, 30, 60, 40, "", 'parent="c"').replace('parent="1" ', "")),
    );
    const rects = [...root.querySelectorAll("rect")].slice(1);
    expect(rects.map((r) => [r.getAttribute("x"), r.getAttribute("y")])).toEqual([["100", "50"], ["120", "80"]]);
    // a swimlane's title sits near its top
    expect(root.querySelector("text")?.getAttribute("y")).toBe(String(50 + 1.3 * 12));
  });

  it("survives parent chains that loop", () => {
    const cells =
      `<mxCell id="p" vertex="1" parent="q"><mxGeometry x="10" y="10" width="10" height="10" as="geometry"/></mxCell>` +
      `<mxCell id="q" vertex="1" parent="p"><mxGeometry x="5" y="5" width="10" height="10" as="geometry"/></mxCell>`;
    const root = drawDrawio(page(cells));
    expect(root.querySelectorAll("rect")).toHaveLength(3);
  });

  it.each([
    // [style, fill, stroke]
    ["fillColor=none;strokeColor=#ff0000;", "#ffffff", "#ff0000"],
    ["fillColor=none;strokeColor=none;", "none", "none"],
    ["text;html=1;", null, null],
    ["fillColor=url(https://example.org/x);strokeColor=rgb(1, 2, 3);", "#ffffff", "rgb(1, 2, 3)"],
  ])("style %s paints fill %s and stroke %s", (style, fill, stroke) => {
    const root = drawDrawio(page(box("a", 0, 0, 40, 20, style, 'value="x"')));
    const shape = root.querySelectorAll("rect")[1];
    expect(shape?.getAttribute("fill") ?? null).toBe(fill);
    expect(shape?.getAttribute("stroke") ?? null).toBe(stroke);
  });

  it.each([
    // [message, file]
    ["This diagram's XML is damaged.", "<mxfile><diagram>"],
    ["This diagram has no pages.", "<mxfile/>"],
    ["This diagram has no pages.", "<mxfile><diagram>  </diagram></mxfile>"],
    ["This diagram could not be unpacked.", "<mxfile><diagram>%%%not base64%%%</diagram></mxfile>"],
    ["This diagram could not be unpacked.", `<mxfile><diagram>${btoa("not deflate data at all")}</diagram></mxfile>`],
    ["This diagram could not be unpacked.", `<mxfile><diagram>${btoa(String.fromCharCode(...deflateSync(strToU8("%E0%A4%A"))))}</diagram></mxfile>`],
    ["This diagram could not be unpacked.", `<mxfile><diagram>${btoa(String.fromCharCode(...deflateSync(strToU8("<a/>"))))}</diagram></mxfile>`],
    ["This diagram is empty.", page("")],
  ])("fails with %s", (message, xml) => {
    expect(() => drawDrawio(xml)).toThrow(message);
  });
});

describe("labels", () => {
  it.each([
    // [value, html, text]
    ["one<br>two", true, "one\ntwo"],
    ["<div>one</div><div>two</div>", true, "one\ntwo"],
    ["a &amp; b<br/>", true, "a & b"],
    ["one<br>two", false, "one<br>two"],
  ])("%s (html %s) reads %j", (value, html, want) => {
    expect(labelText(value, html)).toBe(want);
  });

  it("reads an HTML label without fetching its pictures and draws two lines", () => {
    const fetched: string[] = [];
    const observer = new PerformanceObserver((list) => fetched.push(...list.getEntries().map((e) => e.name)));
    try {
      observer.observe({ type: "resource" });
    } catch {
      // jsdom has no resource timing; the inert parser is what counts
    }
    const img = '<img src="https://example.org/beacon.png">';
    const root = drawDrawio(page(box("a", 0, 0, 80, 40, "html=1;", `value="${img.replace(/"/g, "&quot;").replace(/</g, "&lt;")}top&lt;br&gt;bottom"`)));
    observer.disconnect();
    expect(texts(root)).toEqual(["top|bottom"]);
    expect(serialise(root)).not.toContain("example.org");
    expect(fetched).toEqual([]);
  });
});

describe("helpers", () => {
  it("moves a connector end from the centre to the box's edge", () => {
    expect(clipToBox({ x: 0, y: 0, width: 100, height: 40 }, { x: 200, y: 20 })).toEqual({ x: 100, y: 20 });
    expect(clipToBox({ x: 0, y: 0, width: 100, height: 40 }, { x: 50, y: 220 })).toEqual({ x: 50, y: 40 });
    // a point inside the box stays where it is
    expect(clipToBox({ x: 0, y: 0, width: 100, height: 40 }, { x: 60, y: 20 })).toEqual({ x: 60, y: 20 });
  });

  it("reads the shape from the first bare item and lets later keys win", () => {
    expect(Object.fromEntries(parseStyle("ellipse;rhombus;fillColor=red;fillColor=blue"))).toEqual({ shape: "ellipse", fillColor: "blue" });
    expect(parseStyle("shape=rhombus;ellipse").get("shape")).toBe("rhombus");
  });
});
