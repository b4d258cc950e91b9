import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useScrollLock } from './useScrollLock';

function Locked() {
  useScrollLock();
  return null;
}

describe('useScrollLock', () => {
  it('stops the main area and the document scrolling while shown, and puts their own setting back', () => {
    const main = document.createElement('main');
    main.className = 'app-main';
    main.style.overflow = 'auto';
    document.body.append(main);
    const root = document.documentElement;
    const view = render(<Locked />);
    expect(main.style.overflow).toBe('hidden');
    expect(root.style.overflow).toBe('hidden');
    view.unmount();
    expect(main.style.overflow).toBe('auto');
    expect(root.style.overflow).toBe('');
    main.remove();
  });
});
