import './planning.css';
/** The hovered point of a line chart: a vertical guide the chart's height and a dot on the line. */
export function HoverMark({
  x,
  y,
  height,
}: {
  x: number | undefined;
  y: number | undefined;
  height: number;
}) {
  return (
    <>
      <line className="chart-hover-guide" x1={x} x2={x} y1={0} y2={height} />
      <circle className="chart-hover-dot" cx={x} cy={y} r={3.5} />
    </>
  );
}
