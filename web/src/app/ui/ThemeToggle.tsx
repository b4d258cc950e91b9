import { Moon, Sun } from 'lucide-react';
import { toggleTheme, type Theme } from '../../desktop/session';
import { useTheme } from './useTheme';

function switchLabel(theme: Theme): string {
  return `Switch to ${theme === 'dark' ? 'light' : 'dark'} mode`;
}

/** The header's theme control: an icon button showing the current theme. */
export function ThemeToggle() {
  const theme = useTheme();
  const label = switchLabel(theme);
  return (
    <button
      type="button"
      className="icon-button"
      aria-label={label}
      title={label}
      onClick={() => {
        toggleTheme();
      }}
    >
      {theme === 'dark' ? <Moon aria-hidden="true" /> : <Sun aria-hidden="true" />}
    </button>
  );
}

/** The theme as a switch (on while dark), for settings-like places. */
export function ThemeSwitch() {
  const theme = useTheme();
  const label = switchLabel(theme);
  return (
    <button
      type="button"
      role="switch"
      className="theme-switch"
      aria-checked={theme === 'dark'}
      aria-label={label}
      title={label}
      onClick={() => {
        toggleTheme();
      }}
    >
      <span className="theme-switch-track" aria-hidden="true">
        <Sun className="theme-switch-sun" />
        <Moon className="theme-switch-moon" />
        <span className="theme-switch-thumb" />
      </span>
    </button>
  );
}
