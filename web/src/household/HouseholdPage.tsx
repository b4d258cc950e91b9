import { ExternalLink } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { Link } from 'react-router';
import { errorMessage } from '../api';
import { useSession } from '../auth';
import { useHousehold } from '../app/household';
import { Avatar } from '../app/Avatar';
import { Button } from '../app/ui/Button';
import { ConfirmDialog } from '../app/ui/ConfirmDialog';
import { LoadingLine } from '../app/ui/LoadingLine';
import { changeAccess, removeMember, revokeInvite, transferOwnership } from './api';
import { InviteForm } from './InviteForm';
import { NameCard } from './NameCard';
import { TransferSection } from './TransferSection';
import type { Household, HouseholdInvite, HouseholdMember } from './types';
import { flippedRole, inviteLine, ROLE_LABELS, transferCandidates } from './wording';
import './household.css';

type Question =
  { kind: 'remove'; member: HouseholdMember } | { kind: 'transfer'; member: HouseholdMember };

const REMOVAL_NOTE =
  'Removing someone ends their access. Their account stays, and the household keeps everything they added.';

function MemberRow({
  member,
  you,
  owner,
  busy,
  onChange,
  onRemove,
}: {
  member: HouseholdMember;
  you: boolean;
  /** The signed-in user owns the household: other members' rows get their controls. */
  owner: boolean;
  busy: boolean;
  onChange: () => void;
  onRemove: () => void;
}) {
  return (
    <li className="household-row">
      <Avatar user={{ name: member.name, email: member.email }} size={36} />
      <div className="household-who">
        <span className="household-name">
          {member.name}
          {you && <span className="household-you"> (you)</span>}
        </span>
        <span className="household-email">{member.email}</span>
      </div>
      <span className="household-role" data-role={member.role}>
        {ROLE_LABELS[member.role]}
      </span>
      {owner && !you && (
        <div className="household-actions">
          <Button
            kind="secondary"
            disabled={busy}
            aria-label={`Change access of ${member.name}`}
            onClick={onChange}
          >
            Change
          </Button>
          <Button
            kind="quiet"
            className="household-remove"
            disabled={busy}
            aria-label={`Remove ${member.name}`}
            onClick={onRemove}
          >
            Remove
          </Button>
        </div>
      )}
    </li>
  );
}

function InviteRow({
  invite,
  owner,
  busy,
  now,
  onRevoke,
}: {
  invite: HouseholdInvite;
  owner: boolean;
  busy: boolean;
  now: number;
  onRevoke: () => void;
}) {
  const email = invite.email ?? 'Invite code';
  return (
    <li className="household-row household-invite">
      <span className="household-no-avatar" aria-hidden="true">
        —
      </span>
      <div className="household-who">
        <span className="household-name">{email}</span>
        <span className="household-email">{inviteLine(invite.role, invite.expiresAt, now)}</span>
      </div>
      <span className="household-pending">Pending</span>
      {owner && (
        <div className="household-actions">
          <Button
            kind="quiet"
            className="household-remove"
            disabled={busy}
            aria-label={`Revoke the invite to ${email}`}
            onClick={onRevoke}
          >
            Revoke
          </Button>
        </div>
      )}
    </li>
  );
}

/** The members, the invites and, for the owner, the controls that change them. */
function Members({
  data,
  busy,
  sending,
  act,
  ask,
}: {
  data: Household;
  busy: boolean;
  sending: boolean;
  act: (work: () => Promise<unknown>, invite?: boolean) => Promise<boolean>;
  ask: (question: Question) => void;
}) {
  const owner = data.viewerRole === 'OWNER';
  const candidates = transferCandidates(data.members);
  const others = data.members.some((member) => member.userId !== data.viewerUserId);
  // The list is drawn anew after every load, and so is the time its invite lines count from.
  const [now] = useState(Date.now);
  return (
    <>
      <ul className="household-list" aria-label="Members and invites">
        {data.members.map((member) => (
          <MemberRow
            key={member.userId}
            member={member}
            you={member.userId === data.viewerUserId}
            owner={owner}
            busy={busy}
            onChange={() => {
              void act(() => changeAccess(member.userId, flippedRole(member.role)));
            }}
            onRemove={() => {
              ask({ kind: 'remove', member });
            }}
          />
        ))}
        {data.invites.map((invite) => (
          <InviteRow
            key={invite.id}
            invite={invite}
            owner={owner}
            busy={busy}
            now={now}
            onRevoke={() => {
              void act(() => revokeInvite(invite.id));
            }}
          />
        ))}
      </ul>
      {owner && others && <p className="household-note">{REMOVAL_NOTE}</p>}
      {owner && candidates.length > 0 && (
        <TransferSection
          candidates={candidates}
          busy={busy}
          onTransfer={(member) => {
            ask({ kind: 'transfer', member });
          }}
        />
      )}
      {owner && <InviteForm busy={busy} sending={sending} act={act} />}
    </>
  );
}

/**
 * Household settings: the name (the owner's), everyone in the household with their access, the
 * open invites and, for the owner, the changes to them. Member and invite changes run one at a
 * time; each reloads the household context, so the frame follows the new roles at once.
 */
export default function HouseholdPage() {
  const { user } = useSession();
  const household = useHousehold();
  const { data, loading, reload } = household;
  const headingId = useId();
  const headingRef = useRef<HTMLHeadingElement>(null);
  const running = useRef(false);
  const focusBefore = useRef<Element | null>(null);
  const [busy, setBusy] = useState(false);
  const [sending, setSending] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [question, setQuestion] = useState<Question | null>(null);

  /** Runs one member or invite change, then reloads the household; true when it went through. */
  const act = async (work: () => Promise<unknown>, invite = false): Promise<boolean> => {
    if (running.current) return false;
    running.current = true;
    focusBefore.current = document.activeElement;
    setFailure(null);
    setBusy(true);
    setSending(invite);
    let done = false;
    try {
      await work();
      done = true;
      await reload();
    } catch (error) {
      setFailure(errorMessage(error));
    } finally {
      running.current = false;
      setBusy(false);
      setSending(false);
    }
    return done;
  };

  // Once a change is over, the focus goes back to the control that started it, or to the card
  // when the list was drawn anew without it (a removed row, a reload).
  useEffect(() => {
    const before = focusBefore.current;
    if (busy || !before) return;
    focusBefore.current = null;
    const active = document.activeElement;
    if (active && active !== document.body) return;
    if (before instanceof HTMLElement && before.isConnected) before.focus();
    else headingRef.current?.focus();
  }, [busy]);

  const confirmed = (asked: Question) => {
    setQuestion(null);
    void act(() =>
      asked.kind === 'remove'
        ? removeMember(asked.member.userId)
        : transferOwnership(asked.member.userId),
    );
  };

  let body;
  if (loading) {
    body = <LoadingLine>Loading the household…</LoadingLine>;
  } else if (!data) {
    body = <p className="household-state">{household.error ?? 'No household found.'}</p>;
  } else {
    body = (
      <>
        <div className="household-intro">
          <p>Everyone in the household sees the same accounts, transactions, and budgets.</p>
          {user?.role === 'admin' && (
            <Link
              className="household-admin-link"
              to={`/admin/households?id=${encodeURIComponent(data.householdId)}`}
            >
              Open in admin
              <ExternalLink aria-hidden="true" />
            </Link>
          )}
        </div>
        <Members data={data} busy={busy} sending={sending} act={act} ask={setQuestion} />
      </>
    );
  }

  return (
    <div className="household-page">
      {data?.viewerRole === 'OWNER' && <NameCard name={data.name} onRenamed={reload} />}
      <section className="household-card" aria-labelledby={headingId}>
        <h2 className="household-card-title" id={headingId} ref={headingRef} tabIndex={-1}>
          Household
        </h2>
        {body}
      </section>
      {failure && (
        <p className="household-failure" role="alert">
          {failure}
        </p>
      )}
      {question?.kind === 'remove' && (
        <ConfirmDialog
          title={`Remove ${question.member.name}?`}
          body="Their access ends now. Their account stays, and the household keeps everything they added."
          confirmLabel="Remove"
          busy={busy}
          onConfirm={() => {
            confirmed(question);
          }}
          onCancel={() => {
            setQuestion(null);
          }}
        />
      )}
      {question?.kind === 'transfer' && (
        <ConfirmDialog
          title="Transfer ownership?"
          body={`${question.member.name} becomes the owner and you move to edit access. You cannot undo this yourself.`}
          confirmLabel="Transfer ownership"
          busy={busy}
          onConfirm={() => {
            confirmed(question);
          }}
          onCancel={() => {
            setQuestion(null);
          }}
        />
      )}
    </div>
  );
}
