// Geometry of the simple charts, in a 400 × 300 drawing.

export const CHART_COLORS = ["#4472C4", "#ED7D31", "#A5A5A5", "#FFC000", "#5B9BD5", "#70AD47"];

const CX = 200;
const CY = 150;
const R = 140;

const round = (n: number) => Math.round(n * 1000) / 1000;
const finite = (n: number) => (Number.isFinite(n) ? n : 0);

/** Series colours: the chart's own when it names any, else the defaults. */
export function chartColors(colors: readonly (string | null | undefined)[] | undefined): string[] {
  const own = (colors ?? []).filter((c): c is string => typeof c === "string" && c !== "");
  return own.length > 0 ? own : CHART_COLORS;
}

const pointAt = (angle: number) => `${round(CX + R * Math.cos(angle))} ${round(CY + R * Math.sin(angle))}`;

/**
 * Path data of each pie slice, clockwise from twelve o'clock. A slice that
 * takes the whole circle is drawn as two half arcs: one arc whose start and
 * end points are the same draws nothing.
 */
export function pieSlices(values: readonly number[]): string[] {
  const ys = values.map((v) => Math.max(0, finite(v)));
  const sum = ys.reduce((a, b) => a + b, 0);
  const total = sum === 0 ? 1 : sum;
  let angle = -Math.PI / 2;
  return ys.map((y) => {
    const sweep = (y / total) * 2 * Math.PI;
    const start = angle;
    angle += sweep;
    if (sweep >= 2 * Math.PI - 1e-9) {
      return `M ${CX} ${CY - R} A ${R} ${R} 0 1 1 ${CX} ${CY + R} A ${R} ${R} 0 1 1 ${CX} ${CY - R} Z`;
    }
    const large = sweep > Math.PI ? 1 : 0;
    return `M ${CX} ${CY} L ${pointAt(start)} A ${R} ${R} 0 ${large} 1 ${pointAt(angle)} Z`;
  });
}

export interface PlotScale {
  /** Values per series slot. */
  count: number;
  slot: number;
  /** Vertical position of a value. */
  y: (v: number) => number;
}

export function plotScale(series: readonly (readonly number[])[]): PlotScale {
  const all = series.flat().map(finite);
  const count = Math.max(0, ...series.map((s) => s.length));
  const top = Math.max(0, ...all);
  const range = top - Math.min(0, ...all) || 1;
  return {
    count,
    slot: 360 / Math.max(1, count),
    y: (v) => round(20 + ((top - finite(v)) / range) * 260),
  };
}

export interface Bar {
  series: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

export function bars(series: readonly (readonly number[])[]): Bar[] {
  const scale = plotScale(series);
  const width = (scale.slot * 0.7) / Math.max(1, series.length);
  const zero = scale.y(0);
  const out: Bar[] = [];
  series.forEach((values, s) =>
    values.forEach((v, i) => {
      const at = scale.y(v);
      out.push({
        series: s,
        x: round(20 + i * scale.slot + scale.slot * 0.15 + s * width),
        y: Math.min(at, zero),
        width: round(width),
        height: round(Math.abs(at - zero)),
      });
    }),
  );
  return out;
}

/** "x,y x,y …" through the values, each in the middle of its slot. */
export function linePoints(values: readonly number[], scale: PlotScale): string {
  return values.map((v, i) => `${round(20 + i * scale.slot + scale.slot / 2)},${scale.y(v)}`).join(" ");
}

/** The line's points closed down to the zero line. */
export function areaPoints(values: readonly number[], scale: PlotScale): string {
  const zero = scale.y(0);
  const first = `${round(20 + scale.slot / 2)},${zero}`;
  const last = `${round(20 + (values.length - 0.5) * scale.slot)},${zero}`;
  return [first, linePoints(values, scale), last].filter(Boolean).join(" ");
}
