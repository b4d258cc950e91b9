import { Minus, Plus, X } from 'lucide-react';
import { useId, useRef, useState, type PointerEvent } from 'react';
import { Button } from '../app/ui/Button';
import { Modal } from '../app/ui/Modal';
import { useScrollLock } from '../app/ui/useScrollLock';
import {
  cropAfterKey,
  dragCrop,
  MAX_ZOOM,
  MIN_ZOOM,
  previewPlacement,
  stepZoom,
  zoomLabel,
  type Crop,
} from './crop';
import './profile.css';

export interface PictureEditorProps {
  /** The chosen file's local address. */
  source: string;
  crop: Crop;
  onCropChange: (crop: Crop) => void;
  user: { name: string; email: string };
  /** A message about the last choice or save, shown in the editor. */
  error: string | null;
  busy: boolean;
  onClose: () => void;
  /** The picture could not be decoded, or has no size. */
  onUnreadable: () => void;
  onChooseAnother: () => void;
  onSave: () => void;
}

interface Size {
  w: number;
  h: number;
}

/** The picture drawn so that the framed square fills its box. */
function FramedPicture({ source, size, crop }: { source: string; size: Size; crop: Crop }) {
  const place = previewPlacement(size.w, size.h, crop);
  const percent = (value: number) => `${String(value * 100)}%`;
  return (
    <img
      className="picture-framed"
      src={source}
      alt=""
      draggable={false}
      style={{ width: percent(place.width), height: percent(place.height), left: percent(place.left), top: percent(place.top) }}
    />
  );
}

/** A small round preview of the framed picture. */
function RoundPreview({ source, size, crop, diameter }: { source: string; size: Size | null; crop: Crop; diameter: number }) {
  return (
    <span className="picture-preview" style={{ width: diameter, height: diameter }} aria-hidden="true">
      {size && <FramedPicture source={source} size={size} crop={crop} />}
    </span>
  );
}

/** The dialog that frames a chosen picture before it is uploaded. */
export function PictureEditor({
  source,
  crop,
  onCropChange,
  user,
  error,
  busy,
  onClose,
  onUnreadable,
  onChooseAnother,
  onSave,
}: PictureEditorProps) {
  // Dragging or zooming the picture must not scroll the page behind the editor.
  useScrollLock();
  const hintId = useId();
  const viewRef = useRef<HTMLDivElement>(null);
  // The size belongs to the file it was measured on; a new file is measured again.
  const [measured, setMeasured] = useState<{ source: string; size: Size } | null>(null);
  const size = measured?.source === source ? measured.size : null;
  const drag = useRef<{ pointer: number; x: number; y: number; start: Crop } | null>(null);
  const [dragging, setDragging] = useState(false);

  const close = () => {
    if (!busy) onClose();
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (!size || !event.isPrimary || event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    event.currentTarget.focus();
    drag.current = { pointer: event.pointerId, x: event.clientX, y: event.clientY, start: crop };
    setDragging(true);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const from = drag.current;
    if (!from || !size || event.pointerId !== from.pointer) return;
    const width = viewRef.current?.clientWidth ?? 1;
    onCropChange(dragCrop(from.start, size.w, size.h, width, event.clientX - from.x, event.clientY - from.y));
  };
  const endDrag = () => {
    drag.current = null;
    setDragging(false);
  };

  return (
    <Modal
      title="Edit profile picture"
      className="picture-editor"
      onClose={close}
      actions={
        <button type="button" className="icon-button" aria-label="Close picture editor" title="Close picture editor" onClick={close}>
          <X aria-hidden />
        </button>
      }
    >
      <div className="picture-editor-body">
        <div className="picture-crop-column">
          <div
            ref={viewRef}
            className="picture-crop"
            role="img"
            tabIndex={0}
            aria-label="Picture crop preview"
            aria-describedby={hintId}
            data-dragging={dragging ? '' : undefined}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={endDrag}
            onPointerCancel={endDrag}
            onKeyDown={(event) => {
              const next = cropAfterKey(crop, event.key, event.shiftKey);
              if (!next) return;
              event.preventDefault();
              onCropChange(next);
            }}
          >
            <div className="picture-crop-frame">
              {/* The file is measured by a hidden copy until its size is known. */}
              {size ? (
                <FramedPicture source={source} size={size} crop={crop} />
              ) : (
                <img
                  className="picture-measure"
                  src={source}
                  alt=""
                  onLoad={(event) => {
                    const { naturalWidth: w, naturalHeight: h } = event.currentTarget;
                    if (w > 0 && h > 0) setMeasured({ source, size: { w, h } });
                    else onUnreadable();
                  }}
                  onError={onUnreadable}
                />
              )}
            </div>
            <div className="picture-crop-mask" aria-hidden="true" />
          </div>
          <p className="picture-crop-hint muted" id={hintId}>
            Drag photo to reposition<span className="visually-hidden">. Or use the arrow keys. Press Home to reset the framing.</span>
          </p>
          <div className="picture-zoom">
            <div className="picture-zoom-head">
              <label htmlFor={`${hintId}-zoom`}>Zoom</label>
              <span className="num muted">{zoomLabel(crop.zoom)}</span>
            </div>
            <div className="picture-zoom-row">
              <button
                type="button"
                className="icon-button"
                aria-label="Zoom out"
                title="Zoom out"
                disabled={crop.zoom <= MIN_ZOOM}
                onClick={() => {
                  onCropChange({ ...crop, zoom: stepZoom(crop.zoom, -1) });
                }}
              >
                <Minus aria-hidden />
              </button>
              <input
                id={`${hintId}-zoom`}
                type="range"
                min={MIN_ZOOM}
                max={MAX_ZOOM}
                step={0.01}
                value={crop.zoom}
                onChange={(event) => {
                  onCropChange({ ...crop, zoom: Number(event.target.value) });
                }}
              />
              <button
                type="button"
                className="icon-button"
                aria-label="Zoom in"
                title="Zoom in"
                disabled={crop.zoom >= MAX_ZOOM}
                onClick={() => {
                  onCropChange({ ...crop, zoom: stepZoom(crop.zoom, 1) });
                }}
              >
                <Plus aria-hidden />
              </button>
            </div>
          </div>
        </div>
        <div className="picture-result">
          <h3 className="picture-result-title">Your avatar</h3>
          <button
            type="button"
            className="picture-result-large"
            aria-label="Choose another profile picture"
            title="Choose another profile picture"
            disabled={busy}
            onClick={onChooseAnother}
          >
            <RoundPreview source={source} size={size} crop={crop} diameter={84} />
          </button>
          <div className="picture-result-row">
            <RoundPreview source={source} size={size} crop={crop} diameter={32} />
            <span className="picture-result-name">{user.name}</span>
          </div>
        </div>
      </div>
      {error && (
        <p className="field-error picture-editor-error" role="alert">
          {error}
        </p>
      )}
      <div className="dialog-actions">
        <Button kind="secondary" disabled={busy} onClick={close}>
          Cancel
        </Button>
        <Button kind="primary" disabled={busy || size === null} onClick={onSave}>
          {busy ? 'Saving picture…' : 'Save picture'}
        </Button>
      </div>
    </Modal>
  );
}
