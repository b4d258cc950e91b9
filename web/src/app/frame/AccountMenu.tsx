import { Bug, CircleHelp, LogOut, ShieldCheck, UserRound } from 'lucide-react';
import { useNavigate } from 'react-router';
import { signOut, useSession, type SessionUser } from '../../auth';
import { openExternalUrl } from '../../desktop/bridge';
import { Avatar } from '../Avatar';
import { useAction } from '../ui/useAction';
import { HeaderMenu, MenuEntry, MenuGroup, MenuSeparator } from './HeaderMenu';

/** The product's web site, opened by "Help". */
export const HELP_URL = 'https://fenmor.app/';
/** The support team's mailbox, opened by "Report a problem". */
export const SUPPORT_MAIL_URL = 'mailto:support@fenmor.app';

/** The signed-in user's Avatar as a button, with the account menu. */
export function AccountMenu({ user }: { user: SessionUser }) {
  const navigate = useNavigate();
  const { refresh } = useSession();
  const { run } = useAction();
  return (
    <HeaderMenu
      label="Account menu"
      buttonClassName="account-button"
      className="account-menu"
      align="end"
      button={<Avatar user={user} size={28} />}
    >
      <MenuGroup
        heading={
          <span className="account-menu-who">
            <Avatar user={user} size={36} />
            <span className="account-menu-identity">
              <span className="account-menu-name">{user.name}</span>
              <span className="account-menu-email">{user.email}</span>
            </span>
          </span>
        }
      >
        <MenuSeparator />
        <MenuEntry
          icon={<UserRound aria-hidden="true" />}
          onSelect={() => {
            void navigate('/settings/profile');
          }}
        >
          Profile
        </MenuEntry>
        {user.role === 'admin' && (
          <MenuEntry
            icon={<ShieldCheck aria-hidden="true" />}
            onSelect={() => {
              void navigate('/admin');
            }}
          >
            Admin
          </MenuEntry>
        )}
      </MenuGroup>
      <MenuSeparator />
      <MenuEntry
        icon={<CircleHelp aria-hidden="true" />}
        onSelect={() => {
          openExternalUrl(HELP_URL);
        }}
      >
        Help
      </MenuEntry>
      <MenuEntry
        icon={<Bug aria-hidden="true" />}
        onSelect={() => {
          openExternalUrl(SUPPORT_MAIL_URL);
        }}
      >
        Report a problem
      </MenuEntry>
      <MenuSeparator />
      <MenuEntry
        tone="negative"
        icon={<LogOut aria-hidden="true" />}
        onSelect={() => {
          void run(() => signOut(refresh));
        }}
      >
        Sign out
      </MenuEntry>
    </HeaderMenu>
  );
}
