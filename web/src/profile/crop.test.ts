import { describe, expect, it } from 'vitest';
import { cropAfterKey, cropSquare, dragCrop, INITIAL_CROP, previewPlacement, stepZoom, zoomLabel } from './crop';

describe('crop square', () => {
  it.each([
    [1200, 800, { x: 1, y: 0, zoom: 2 }, { side: 400, left: 800, top: 0 }],
    [1200, 800, INITIAL_CROP, { side: 800, left: 200, top: 0 }],
    [2, 2, { x: 0.5, y: 0.5, zoom: 4 }, { side: 1, left: 1, top: 1 }],
  ])('of %i × %i framed %o is %o', (w, h, crop, square) => {
    expect(cropSquare(w, h, crop)).toEqual(square);
  });

  it('draws the picture so that the square fills the preview', () => {
    expect(previewPlacement(1200, 800, { x: 1, y: 0, zoom: 2 })).toEqual({ width: 3, height: 2, left: -2, top: -0 });
  });
});

describe('dragging', () => {
  it('moves against the pointer by the picture pixels under it, within 0..1', () => {
    // 1200 × 800 at zoom 1: an 800-pixel square on a 0.82 × 400 = 328-pixel frame.
    const moved = dragCrop(INITIAL_CROP, 1200, 800, 400, 41, 0);
    expect(moved.x).toBeCloseTo(0.5 - (41 * (800 / 328)) / 400);
    // No free height: y stays centred whatever the drag.
    expect(moved.y).toBe(0.5);
    expect(dragCrop(INITIAL_CROP, 1200, 800, 400, -5000, 0).x).toBe(1);
    expect(dragCrop(INITIAL_CROP, 1200, 800, 400, 5000, 0).x).toBe(0);
  });
});

describe('keys on the crop view', () => {
  it.each([
    ['ArrowLeft', false, { x: 0.55, y: 0.5 }],
    ['ArrowRight', false, { x: 0.45, y: 0.5 }],
    ['ArrowUp', true, { x: 0.5, y: 0.6 }],
    ['ArrowDown', true, { x: 0.5, y: 0.4 }],
  ])('%s (Shift %s) nudges the square', (key, shift, place) => {
    expect(cropAfterKey(INITIAL_CROP, key, shift)).toEqual({ ...place, zoom: 1 });
  });

  it('stops at the edges, resets with Home and ignores other keys', () => {
    expect(cropAfterKey({ x: 0.97, y: 0, zoom: 2 }, 'ArrowLeft', false)).toEqual({ x: 1, y: 0, zoom: 2 });
    expect(cropAfterKey({ x: 0.5, y: 0.02, zoom: 2 }, 'ArrowDown', true)).toEqual({ x: 0.5, y: 0, zoom: 2 });
    expect(cropAfterKey({ x: 0.1, y: 0.9, zoom: 3 }, 'Home', false)).toEqual(INITIAL_CROP);
    expect(cropAfterKey(INITIAL_CROP, 'Enter', false)).toBeNull();
  });
});

describe('zoom steps', () => {
  it.each([
    [3.95, 1, 4],
    [4, 1, 4],
    [1.05, -1, 1],
    [1.23, 1, 1.33],
  ] as const)('%f stepped %i is %f', (zoom, direction, expected) => {
    expect(stepZoom(zoom, direction)).toBe(expected);
  });

  it('labels the zoom to two decimals', () => {
    expect(zoomLabel(1.5)).toBe('1.50×');
  });
});
