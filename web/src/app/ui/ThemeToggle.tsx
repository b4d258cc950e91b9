import { toggleTheme } from '../../desktop/session';
import { useTheme } from './useTheme';

/** Switches between the light and the dark theme. */
export function ThemeToggle() {
  const theme = useTheme();
  const next = theme === 'dark' ? 'light' : 'dark';
  return (
    <button
      type="button"
      className="icon-button"
      aria-label={`Switch to ${next} theme`}
      title={`Switch to ${next} theme`}
      onClick={() => {
        toggleTheme();
      }}
    >
      {theme === 'dark' ? '☀' : '☾'}
    </button>
  );
}
