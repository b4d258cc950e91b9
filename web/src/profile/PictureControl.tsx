import { Loader2, Pencil } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Avatar } from '../app/Avatar';
import { MenuButton } from '../app/ui/MenuButton';
import { busyAs, useAction } from '../app/ui/useAction';
import { useSession, type SessionUser } from '../auth';
import { removePicture, uploadPicture } from './api';
import { INITIAL_CROP, type Crop } from './crop';
import { PICTURE_TYPES, PICTURE_UNREADABLE_MESSAGE, pictureProblem } from './picture';
import { PictureEditor } from './PictureEditor';
import './profile.css';

type Busy = 'upload' | 'remove';

/**
 * The round picture button with the identity texts beside it (`children`), the file chooser and
 * the picture editor.
 */
export function PictureControl({ user, children }: { user: SessionUser; children: ReactNode }) {
  const { refresh } = useSession();
  const { run } = useAction();
  // The answer of the last picture call is shown until the session catches up with it.
  const [answered, setAnswered] = useState<{ image: string | null; over: string | null } | null>(null);
  const image = answered && answered.over === user.image ? answered.image : user.image;
  const setImage = (next: string | null) => {
    setAnswered({ image: next, over: user.image });
  };
  const [busy, setBusy] = useState<Busy | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [file, setFile] = useState<File | null>(null);
  const [crop, setCrop] = useState<Crop>(INITIAL_CROP);
  const inputRef = useRef<HTMLInputElement>(null);
  const buttonRowRef = useRef<HTMLDivElement>(null);

  // The local preview address lives as long as its file is chosen.
  const source = useMemo(() => (file ? URL.createObjectURL(file) : null), [file]);
  useEffect(
    () => () => {
      if (source) URL.revokeObjectURL(source);
    },
    [source],
  );

  const closeEditor = () => {
    setFile(null);
    // The focus goes back to the picture button (which may be a new one after an upload).
    requestAnimationFrame(() => {
      buttonRowRef.current?.querySelector<HTMLButtonElement>('button')?.focus();
    });
  };

  const choose = () => {
    inputRef.current?.click();
  };

  const onChosen = (chosen: File | undefined) => {
    if (inputRef.current) inputRef.current.value = '';
    if (!chosen || busy) return;
    setError(null);
    setCrop(INITIAL_CROP);
    const problem = pictureProblem(chosen);
    if (problem) {
      setError(problem);
      return;
    }
    setFile(chosen);
  };

  const save = async () => {
    if (!file) return;
    const saved = await run(() => uploadPicture(file, crop), 'Photo updated', { busy: busyAs(setBusy, 'upload') });
    if (!saved.ok) return;
    setImage(saved.value);
    closeEditor();
    await refresh();
  };

  const remove = async () => {
    setError(null);
    const removed = await run(removePicture, 'Photo removed', { busy: busyAs(setBusy, 'remove') });
    if (!removed.ok) return;
    setImage(removed.value);
    await refresh();
  };

  const face = (
    <>
      <Avatar user={{ ...user, image }} size={80} />
      <span className="picture-badge" aria-hidden="true">
        {busy ? <Loader2 className="spin" /> : <Pencil />}
      </span>
    </>
  );

  return (
    <div className="profile-identity">
      <div className="picture-control" ref={buttonRowRef}>
        {image ? (
          <MenuButton
            kind="quiet"
            className="picture-button"
            label="Profile picture options"
            title="Change or remove profile picture"
            align="start"
            busy={busy !== null}
            items={[
              { key: 'change', label: 'Change picture', onSelect: choose },
              { key: 'remove', label: 'Remove picture', tone: 'negative', onSelect: () => void remove() },
            ]}
          >
            {face}
          </MenuButton>
        ) : (
          <button
            type="button"
            className="button picture-button"
            data-kind="quiet"
            aria-label="Upload profile picture"
            title="Choose a profile picture"
            disabled={busy !== null}
            onClick={choose}
          >
            {face}
          </button>
        )}
        <input
          ref={inputRef}
          type="file"
          className="visually-hidden"
          tabIndex={-1}
          aria-label="Profile picture"
          accept={PICTURE_TYPES.join(',')}
          onChange={(event) => {
            onChosen(event.target.files?.[0]);
          }}
        />
      </div>
      <div className="profile-identity-texts">
        {children}
        <p className="muted profile-picture-rules">JPG, PNG, or WebP. Up to 5 MB.</p>
        {error && !file && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        {busy === 'remove' && (
          <p className="muted" role="status">
            Removing profile picture…
          </p>
        )}
      </div>
      {file && source && (
        <PictureEditor
          source={source}
          crop={crop}
          onCropChange={setCrop}
          user={user}
          error={error}
          busy={busy !== null}
          onClose={closeEditor}
          onUnreadable={() => {
            setError(PICTURE_UNREADABLE_MESSAGE);
            closeEditor();
          }}
          onChooseAnother={choose}
          onSave={() => void save()}
        />
      )}
    </div>
  );
}
