import { ChevronsDownUp, ChevronsUpDown, Landmark } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage, refreshOnReturn } from '../../api';
import { useHousehold } from '../../app/household';
import { Button, TextButton } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { useToast } from '../../app/ui/Toast';
import { busyAs, useAction } from '../../app/ui/useAction';
import {
  LinkWaitingBanner,
  requestNewLinkToken,
  requestRelinkToken,
  useLinkController,
} from '../link';
import { ManualAccountPanel, NewAccountWizard } from '../manual';
import { AccountsHeader } from './AccountsHeader';
import {
  deleteManualAccount,
  disconnectItem,
  loadItems,
  loadManualGroups,
  resyncItem,
  syncAll,
  syncItem,
} from './api';
import { readCollapsed, setAllCollapsed, toggleCollapsed } from './collapsed';
import { InstitutionCard } from './InstitutionCard';
import { ManualGroupCard } from './ManualGroupCard';
import type { ManualAccount, ManualAccountGroup, ManualKind, PlaidItem } from './types';
import { netWorthSummary } from './values';
import { countOf } from './wording';
import './accounts.css';
import { EmptyState } from '../../app/ui/EmptyState';
import { LoadError } from '../../app/ui/LoadError';
import { LoadingLine } from '../../app/ui/LoadingLine';

/** A relink of one institution: to repair its login, or to share new accounts. */
interface RelinkRequest {
  itemId: string;
  accountSelection: boolean;
}

type Question =
  | { kind: 'resync'; item: PlaidItem }
  | { kind: 'disconnect'; item: PlaidItem }
  | { kind: 'delete'; account: ManualAccount };

const relinkFailureTitle = (request: RelinkRequest) =>
  request.accountSelection ? 'Add accounts failed' : 'Reconnect failed';

/**
 * Every account of the household: linked institutions with their accounts, then the manual
 * accounts by kind, under the net worth they add up to.
 */
export default function AccountsPage() {
  const household = useHousehold();
  const toast = useToast();
  const { run } = useAction();

  const [items, setItems] = useState<PlaidItem[]>([]);
  const [groups, setGroups] = useState<ManualAccountGroup[]>([]);
  const [itemsError, setItemsError] = useState<string | null>(null);
  const [itemsLoaded, setItemsLoaded] = useState(false);
  const [manualError, setManualError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [collapsed, setCollapsed] = useState(readCollapsed);
  // null, "connecting" (a new link is being completed), "all" (Sync All), an institution id or a
  // manual account id.
  const [busy, setBusy] = useState<string | null>(null);
  const [linkUnavailable, setLinkUnavailable] = useState(false);
  const [relink, setRelink] = useState<RelinkRequest | null>(null);
  const [question, setQuestion] = useState<Question | null>(null);

  // Only the latest load may set the lists; nothing is set once the page has gone.
  const loads = useRef(0);
  const shown = useRef(false);
  const load = useCallback((): Promise<void> => {
    const id = ++loads.current;
    return Promise.allSettled([loadItems(), loadManualGroups()]).then(([itemList, groupList]) => {
      if (!shown.current || id !== loads.current) return;
      if (itemList.status === 'fulfilled') {
        setItems(itemList.value);
        setItemsLoaded(true);
        setItemsError(null);
      } else {
        setItemsError(errorMessage(itemList.reason));
      }
      if (groupList.status === 'fulfilled') {
        setGroups(groupList.value);
        setManualError(null);
      } else {
        setManualError(errorMessage(groupList.reason));
      }
      setLoading(false);
    });
  }, []);

  useEffect(() => {
    shown.current = true;
    void load();
    const stop = refreshOnReturn(load);
    return () => {
      shown.current = false;
      stop();
    };
  }, [load]);

  /** Runs a write with `key` as the busy key, then loads both lists again. */
  const write = useCallback(
    (work: () => Promise<unknown>, success: string, key: string) =>
      run(
        async () => {
          await work();
          await load();
        },
        success,
        { busy: busyAs(setBusy, key) },
      ),
    [run, load],
  );
  const syncOne = useCallback(
    (itemId: string) => write(() => syncItem(itemId), 'Sync complete', itemId),
    [write],
  );

  // A new bank link: only for members who may change the household.
  const newLink = useLinkController({
    enabled: household.data !== null && household.data.viewerRole !== 'VIEWER',
    requestToken: async () => {
      try {
        return await requestNewLinkToken();
      } catch (failure) {
        setLinkUnavailable(true);
        throw failure;
      }
    },
    onSuccess: () => {
      void run(load, 'Bank linked', { busy: busyAs(setBusy, 'connecting') });
    },
    onFailure: () => {
      toast.error('Bank link failed');
    },
  });

  // Relinks. The request is recorded first; the controller opens once it reports ready.
  const relinkRequest = useRef<RelinkRequest | null>(null);
  const relinkAttempt = useRef<RelinkRequest | null>(null);
  const relinkOpenPending = useRef(false);
  const clearRelink = useCallback(() => {
    relinkRequest.current = null;
    relinkOpenPending.current = false;
    setRelink(null);
  }, []);
  const relinkLink = useLinkController({
    enabled: relink !== null,
    requestToken: async () => {
      const request = relinkRequest.current;
      if (!request) throw new Error('No relink was asked for');
      relinkAttempt.current = request;
      try {
        return await requestRelinkToken(request.itemId, request.accountSelection);
      } catch (failure) {
        clearRelink();
        toast.error(relinkFailureTitle(request), { detail: errorMessage(failure) });
        throw failure;
      }
    },
    onSuccess: () => {
      const request = relinkRequest.current;
      clearRelink();
      if (request) void syncOne(request.itemId);
    },
    onExit: clearRelink,
    onFailure: () => {
      const request = relinkAttempt.current;
      if (request) toast.error(relinkFailureTitle(request), { detail: 'Bank link failed' });
    },
  });
  useEffect(() => {
    if (relinkOpenPending.current && relinkLink.ready) {
      relinkOpenPending.current = false;
      relinkLink.open();
    }
  }, [relink, relinkLink]);

  const startRelink = (itemId: string, accountSelection: boolean) => {
    if (relinkRequest.current) return;
    const request = { itemId, accountSelection };
    relinkRequest.current = request;
    relinkOpenPending.current = true;
    setRelink(request);
  };

  // The new-account wizard (preset to a kind, or to none) and the panel of one manual account;
  // both load the lists again after a change.
  const [wizard, setWizard] = useState<{ kind: ManualKind | null } | null>(null);
  const [panelId, setPanelId] = useState<string | null>(null);
  const openManualWizard = (kind: ManualKind | null) => {
    setWizard({ kind });
  };
  const openManualPanel = (accountId: string) => {
    setPanelId(accountId);
  };
  // The panel shows the latest copy of its account and closes when the account is gone.
  const panelAccount =
    panelId === null
      ? undefined
      : groups.flatMap((group) => group.accounts).find((account) => account.id === panelId);

  // Institutions that never loaded, or whose failure stands, give no figure at all (not $0.00).
  const summary = useMemo(
    () => (itemsLoaded && itemsError === null ? netWorthSummary(items, groups) : null),
    [items, groups, itemsLoaded, itemsError],
  );
  // One bank link at a time: both share the one bank-link window, and opening a second would
  // close the first one's window and end that attempt.
  const cardsDisabled = busy !== null || relink !== null || newLink.waiting;
  const connecting = busy === 'connecting';
  const listsShown = itemsError === null;
  const anyExpanded = items.some((item) => !collapsed.has(item.id));

  const answer = () => {
    if (!question) return null;
    const close = () => {
      setQuestion(null);
    };
    switch (question.kind) {
      case 'resync': {
        const { item } = question;
        return (
          <ConfirmDialog
            title={`Resync ${item.institutionName} history?`}
            body="This refetches every transaction from your bank, which takes longer than a normal sync. Your notes, categories and hidden flags are kept."
            confirmLabel="Resync"
            onCancel={close}
            onConfirm={() => {
              close();
              void write(() => resyncItem(item.id), 'Full resync complete', item.id);
            }}
          />
        );
      }
      case 'disconnect': {
        const { item } = question;
        return (
          <ConfirmDialog
            title={`Disconnect ${item.institutionName}?`}
            body={`Its ${countOf(item.accountCount, 'account')} and their transactions and balance history will be removed from Fenmor.`}
            confirmLabel={busy === item.id ? 'Disconnecting…' : 'Disconnect'}
            busy={busy !== null}
            onCancel={close}
            onConfirm={() => {
              void write(() => disconnectItem(item.id), 'Bank removed', item.id).then(close);
            }}
          />
        );
      }
      case 'delete': {
        const { account } = question;
        return (
          <ConfirmDialog
            title={`Delete ${account.name}?`}
            body="This removes the manual account, its value history, and any transactions recorded on it."
            confirmLabel={busy === account.id ? 'Deleting…' : 'Delete'}
            busy={busy !== null}
            onCancel={close}
            onConfirm={() => {
              void write(() => deleteManualAccount(account.id), 'Account removed', account.id).then(
                close,
              );
            }}
          />
        );
      }
    }
  };

  return (
    <div className="accounts-page" data-tour="accounts">
      <h1 className="visually-hidden">Accounts</h1>
      <AccountsHeader
        summary={summary}
        institutionCount={items.length}
        syncing={busy === 'all'}
        syncDisabled={busy !== null}
        onSyncAll={() => {
          void run(
            () =>
              syncAll(
                items.map((item) => item.id),
                load,
              ),
            'Sync complete',
            { busy: busyAs(setBusy, 'all') },
          );
        }}
        addMenu={{
          connecting,
          connectDisabled: !newLink.ready || busy !== null || linkUnavailable || relink !== null,
          linkUnavailable,
          onConnect: () => {
            newLink.open();
          },
          onAddManually: () => {
            openManualWizard(null);
          },
        }}
      />

      <div className="accounts-body">
        <LinkWaitingBanner controller={newLink} />
        <LinkWaitingBanner controller={relinkLink} />

        {itemsError !== null && (
          <LoadError
            title="Couldn't load accounts."
            message={itemsError}
            onRetry={() => {
              setItemsError(null);
              setLoading(true);
              void load();
            }}
          />
        )}
        {manualError !== null && (
          <LoadError
            title="Couldn't load manual accounts."
            message={`Net worth above doesn't include them. ${manualError}`}
            onRetry={() => {
              setManualError(null);
              void load();
            }}
          />
        )}

        {loading && <LoadingLine>Loading accounts…</LoadingLine>}

        {!loading && listsShown && items.length === 0 && groups.length === 0 && (
          <EmptyState
            icon={<Landmark />}
            title="No accounts connected"
            text="Connect your bank through Plaid and Fenmor will keep balances and transactions up to date automatically."
          >
            <Button
              kind="primary"
              disabled={!newLink.ready || busy !== null}
              onClick={() => {
                newLink.open();
              }}
            >
              {connecting ? 'Connecting…' : 'Connect Account'}
            </Button>
          </EmptyState>
        )}

        {listsShown && items.length > 1 && (
          <div className="accounts-collapse">
            <TextButton
              onClick={() => {
                setCollapsed(
                  setAllCollapsed(
                    items.map((item) => item.id),
                    anyExpanded,
                  ),
                );
              }}
            >
              {anyExpanded ? (
                <ChevronsDownUp aria-hidden="true" />
              ) : (
                <ChevronsUpDown aria-hidden="true" />
              )}
              {anyExpanded ? 'Collapse all' : 'Expand all'}
            </TextButton>
          </div>
        )}

        {listsShown &&
          items.map((item) => (
            <InstitutionCard
              key={item.id}
              item={item}
              collapsed={collapsed.has(item.id)}
              onToggle={() => {
                setCollapsed(toggleCollapsed(item.id));
              }}
              disabled={cardsDisabled}
              syncing={busy === item.id || busy === 'all'}
              relinking={relink?.itemId === item.id}
              onSync={() => {
                void syncOne(item.id);
              }}
              onRelink={(accountSelection) => {
                startRelink(item.id, accountSelection);
              }}
              onResync={() => {
                setQuestion({ kind: 'resync', item });
              }}
              onDisconnect={() => {
                setQuestion({ kind: 'disconnect', item });
              }}
            />
          ))}

        {listsShown && items.length > 0 && groups.length > 0 && (
          <div className="accounts-divider">
            <span>Manual</span>
          </div>
        )}

        {listsShown &&
          groups.map((group) => (
            <ManualGroupCard
              key={group.kind}
              group={group}
              collapsed={collapsed.has(group.kind)}
              onToggle={() => {
                setCollapsed(toggleCollapsed(group.kind));
              }}
              onAdd={() => {
                openManualWizard(group.kind);
              }}
              onOpen={(account) => {
                openManualPanel(account.id);
              }}
              onDelete={(account) => {
                setQuestion({ kind: 'delete', account });
              }}
            />
          ))}
      </div>

      {answer()}
      {wizard && (
        <NewAccountWizard
          presetKind={wizard.kind}
          groups={groups}
          onClose={() => {
            setWizard(null);
          }}
          onAdded={load}
        />
      )}
      {panelAccount && (
        <ManualAccountPanel
          key={panelAccount.id}
          account={panelAccount}
          groups={groups}
          onClose={() => {
            setPanelId(null);
          }}
          onChanged={load}
        />
      )}
    </div>
  );
}
