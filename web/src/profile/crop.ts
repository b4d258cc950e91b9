// The picture editor's framing: where the square sits on the picture and how far it zooms.

export interface Crop {
  /** Where the square sits along the free width (0..1; 0.5 centred). */
  x: number;
  /** Where the square sits along the free height (0..1). */
  y: number;
  /** 1 (the whole short side) to 4. */
  zoom: number;
}

export const INITIAL_CROP: Crop = { x: 0.5, y: 0.5, zoom: 1 };
export const MIN_ZOOM = 1;
export const MAX_ZOOM = 4;
const ZOOM_STEP = 0.1;
/** The crop view shows the picture inside an inset of 9 % on every side. */
export const VIEW_INSET = 0.09;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const twoDecimals = (value: number) => Math.round(value * 100) / 100;

export interface CropSquare {
  side: number;
  left: number;
  top: number;
}

/** The square of a w × h picture the crop frames, in whole picture pixels. */
export function cropSquare(w: number, h: number, crop: Crop): CropSquare {
  const side = Math.max(1, Math.round(Math.min(w, h) / crop.zoom));
  return { side, left: Math.round((w - side) * crop.x), top: Math.round((h - side) * crop.y) };
}

/**
 * How a preview draws the picture so that the framed square fills it: size and offset as
 * fractions of the preview's side.
 */
export function previewPlacement(w: number, h: number, crop: Crop) {
  const { side, left, top } = cropSquare(w, h, crop);
  return { width: w / side, height: h / side, left: -left / side, top: -top / side };
}

/**
 * The crop after a drag of (dx, dy) screen pixels that started at `start`, on a view `viewWidth`
 * pixels wide. A side with no free room stays centred.
 */
export function dragCrop(start: Crop, w: number, h: number, viewWidth: number, dx: number, dy: number): Crop {
  const { side } = cropSquare(w, h, start);
  const scale = side / ((1 - 2 * VIEW_INSET) * viewWidth);
  const move = (from: number, delta: number, free: number) =>
    free === 0 ? 0.5 : clamp(from - (delta * scale) / free, 0, 1);
  return { ...start, x: move(start.x, dx, w - side), y: move(start.y, dy, h - side) };
}

/** The crop after a key on the crop view, or null when the key does nothing there. */
export function cropAfterKey(crop: Crop, key: string, shift: boolean): Crop | null {
  const step = shift ? 0.1 : 0.05;
  const nudge = (value: number, by: number) => clamp(twoDecimals(value + by), 0, 1);
  switch (key) {
    case 'ArrowLeft':
      return { ...crop, x: nudge(crop.x, step) };
    case 'ArrowRight':
      return { ...crop, x: nudge(crop.x, -step) };
    case 'ArrowUp':
      return { ...crop, y: nudge(crop.y, step) };
    case 'ArrowDown':
      return { ...crop, y: nudge(crop.y, -step) };
    case 'Home':
      return INITIAL_CROP;
    default:
      return null;
  }
}

/** The zoom after "Zoom in" (+1) or "Zoom out" (−1). */
export function stepZoom(zoom: number, direction: 1 | -1): number {
  return clamp(twoDecimals(zoom + direction * ZOOM_STEP), MIN_ZOOM, MAX_ZOOM);
}

/** The zoom as the editor labels it: "1.50×". */
export function zoomLabel(zoom: number): string {
  return `${zoom.toFixed(2)}×`;
}
