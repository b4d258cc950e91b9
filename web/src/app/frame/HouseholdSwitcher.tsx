import { ChevronDown, House, Settings } from 'lucide-react';
import { useNavigate } from 'react-router';
import { useHousehold } from '../household';
import { HeaderMenu, MenuEntry, MenuGroup, MenuSeparator } from './HeaderMenu';

/** The household's name in the header, with a menu; shown once the household is loaded. */
export function HouseholdSwitcher() {
  const { data } = useHousehold();
  const navigate = useNavigate();
  if (!data) return null;
  return (
    <HeaderMenu
      menuLabel="Households"
      buttonClassName="household-switcher"
      className="household-menu"
      button={
        <>
          <House className="household-switcher-icon" aria-hidden="true" />
          <span className="household-switcher-name">{data.name}</span>
          <ChevronDown className="household-switcher-chevron" aria-hidden="true" />
        </>
      }
    >
      <MenuGroup heading={<span className="menu-heading-title">Households</span>}>
        <MenuEntry
          checked
          icon={<House aria-hidden="true" />}
          onSelect={() => {
            // The only household there is; choosing it changes nothing.
          }}
        >
          {data.name}
        </MenuEntry>
      </MenuGroup>
      <MenuSeparator />
      <MenuEntry
        icon={<Settings aria-hidden="true" />}
        onSelect={() => {
          void navigate('/settings/household');
        }}
      >
        Household settings
      </MenuEntry>
    </HeaderMenu>
  );
}
