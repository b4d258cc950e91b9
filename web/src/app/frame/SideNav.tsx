import { Link, useLocation } from 'react-router';
import { isNavActive, NAV_GROUPS, NAV_SETTINGS, type NavLinkEntry } from './navigation';

function NavItem({ link, pathname }: { link: NavLinkEntry; pathname: string }) {
  const active = isNavActive(link.to, pathname);
  const Icon = link.icon;
  return (
    <li>
      <Link
        to={link.to}
        className="nav-link"
        aria-current={active ? 'page' : undefined}
        draggable={false}
      >
        <Icon className="nav-icon" aria-hidden="true" />
        <span>{link.label}</span>
      </Link>
    </li>
  );
}

/** The side navigation: the groups, then Settings apart from them. */
export function SideNav({ id, open }: { id: string; open: boolean }) {
  const { pathname } = useLocation();
  return (
    <nav
      id={id}
      className="side-nav"
      aria-label="Main navigation"
      data-open={open ? '' : undefined}
    >
      <div className="side-nav-groups">
        {NAV_GROUPS.map((group) => (
          <section
            key={group.heading}
            className="nav-group"
            aria-labelledby={`${id}-${group.heading}`}
          >
            <h2 className="nav-heading" id={`${id}-${group.heading}`}>
              {group.heading}
            </h2>
            <ul className="nav-list">
              {group.links.map((link) => (
                <NavItem key={link.to} link={link} pathname={pathname} />
              ))}
            </ul>
          </section>
        ))}
      </div>
      <ul className="nav-list side-nav-footer">
        <NavItem link={NAV_SETTINGS} pathname={pathname} />
      </ul>
    </nav>
  );
}
