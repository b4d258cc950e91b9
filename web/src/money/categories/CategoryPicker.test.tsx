import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CategoryPicker, type CategoryPickerProps } from './CategoryPicker';

afterEach(() => {
  document.querySelectorAll('[data-anchor]').forEach((anchor) => {
    anchor.remove();
  });
});

function renderPicker(props: Partial<CategoryPickerProps> = {}) {
  const anchor = document.createElement('button');
  anchor.textContent = 'Change category';
  anchor.dataset.anchor = '';
  document.body.append(anchor);
  const onChoose = vi.fn();
  const onCancel = vi.fn();
  const view = render(
    <CategoryPicker
      anchor={anchor}
      current="FOOD_AND_DRINK"
      categories={['ENTERTAINMENT', 'FOOD_AND_DRINK', 'Pets']}
      confirmLabel="Set"
      saving={false}
      onChoose={onChoose}
      onCancel={onCancel}
      {...props}
    />,
  );
  return { anchor, onChoose, onCancel, view };
}

describe('the category picker', () => {
  it('starts on the current category, moves with the arrows, and passes on chosen and typed names', async () => {
    const user = userEvent.setup();
    const { onChoose } = renderPicker();
    const current = screen.getByRole('button', { name: 'Food and drink' });
    expect(current).toHaveFocus();
    expect(current).toHaveAttribute('aria-current', 'true');

    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('button', { name: 'Pets' })).toHaveFocus();
    await user.keyboard('{Home}{Enter}');
    expect(onChoose).toHaveBeenLastCalledWith('ENTERTAINMENT');

    const input = screen.getByRole('textbox', { name: 'New category' });
    await user.click(input);
    await user.keyboard('   {Enter}');
    expect(screen.getByRole('button', { name: 'Set' })).toBeDisabled();
    await user.type(input, 'Garden  {Enter}');
    expect(onChoose).toHaveBeenLastCalledWith('Garden');
    expect(onChoose).toHaveBeenCalledTimes(2);
  });

  it('moves to the next category starting with typed letters, and scrolls the list to the start', async () => {
    const user = userEvent.setup();
    const categories = ['Fees', 'Food', 'Fuel', 'Garden', 'Gifts', 'Pets'];
    // A list three options tall: the current category, the fifth, starts below its visible part.
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(20);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(60);
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      const index = categories.indexOf(this.textContent);
      const top = this.classList.contains('category-picker-option') ? index * 20 : 0;
      return DOMRect.fromRect({
        x: 0,
        y: top - (this.closest('.category-picker-list')?.scrollTop ?? 0),
        width: 100,
        height: 20,
      });
    });
    renderPicker({ categories, current: 'Gifts' });
    const list = document.querySelector('.category-picker-list');
    expect(screen.getByRole('button', { name: 'Gifts' })).toHaveFocus();
    expect(list?.scrollTop).toBe(40);

    // One letter steps through the names starting with it, wrapping round.
    await user.keyboard('f');
    expect(screen.getByRole('button', { name: 'Fees' })).toHaveFocus();
    await user.keyboard('f');
    expect(screen.getByRole('button', { name: 'Food' })).toHaveFocus();
    // Letters typed together spell a prefix; one matching nothing leaves the focus.
    await new Promise((resolve) => setTimeout(resolve, 800));
    await user.keyboard('fu');
    expect(screen.getByRole('button', { name: 'Fuel' })).toHaveFocus();
    await new Promise((resolve) => setTimeout(resolve, 800));
    await user.keyboard('x');
    expect(screen.getByRole('button', { name: 'Fuel' })).toHaveFocus();
    await new Promise((resolve) => setTimeout(resolve, 800));
    await user.keyboard('g');
    expect(screen.getByRole('button', { name: 'Garden' })).toHaveFocus();
  });

  it('does nothing while saving, shows the error, and cancels on Escape and presses outside', async () => {
    const user = userEvent.setup();
    const { anchor, onChoose, onCancel, view } = renderPicker({ saving: true, error: 'Nope' });
    expect(screen.getByRole('alert')).toHaveTextContent('Nope');
    for (const name of ['Entertainment', 'Food and drink', 'Pets', 'Saving…']) {
      expect(screen.getByRole('button', { name })).toBeDisabled();
    }
    await user.type(screen.getByRole('textbox', { name: 'New category' }), 'Garden{Enter}');
    expect(onChoose).not.toHaveBeenCalled();

    await user.click(screen.getByRole('dialog'));
    expect(onCancel).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(onCancel).toHaveBeenCalledTimes(1);
    await user.click(document.body);
    expect(onCancel).toHaveBeenCalledTimes(2);

    // Closing hands the focus back to the control that opened it.
    view.unmount();
    expect(anchor).toHaveFocus();
  });

  it.each([
    // Room below: it opens under the anchor, its left edge on the anchor's.
    ['below its anchor', { top: 200, left: 100 }, { top: '232px', left: '100px' }],
    // Near the bottom: it flips above the anchor.
    ['above its anchor', { top: 700, left: 100 }, { bottom: '104px', left: '100px' }],
    // At the right edge: it shifts left to stay inside the window.
    [
      "shifted left at the window's right edge",
      { top: 200, left: 1250 },
      { top: '232px', left: '972px' },
    ],
  ])(
    'opens %s and takes the focus only once it stands there, without scrolling',
    (_case, at, expected) => {
      vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(800);
      vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1280);
      vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(300);
      vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (
        this: HTMLElement,
      ) {
        return this.classList.contains('category-picker') ? 300 : 0;
      });
      const focused: { picker: string; options: FocusOptions | undefined }[] = [];
      // eslint-disable-next-line @typescript-eslint/unbound-method -- called with its element below
      const focus = HTMLElement.prototype.focus;
      vi.spyOn(HTMLElement.prototype, 'focus').mockImplementation(function (
        this: HTMLElement,
        options?: FocusOptions,
      ) {
        const picker = this.closest<HTMLElement>('.category-picker');
        if (picker) focused.push({ picker: picker.style.cssText, options });
        focus.call(this, options);
      });
      const anchor = document.createElement('button');
      anchor.dataset.anchor = '';
      anchor.getBoundingClientRect = () =>
        DOMRect.fromRect({ x: at.left, y: at.top, width: 28, height: 28 });
      document.body.append(anchor);

      render(
        <CategoryPicker
          anchor={anchor}
          current="Pets"
          categories={['FOOD_AND_DRINK', 'Pets']}
          confirmLabel="Save"
          saving={false}
          onChoose={vi.fn()}
          onCancel={vi.fn()}
        />,
      );
      const picker = screen.getByRole('dialog');
      for (const [side, value] of Object.entries(expected)) {
        expect(picker.style.getPropertyValue(side), side).toBe(value);
      }
      expect(screen.getByRole('button', { name: 'Pets' })).toHaveFocus();
      // The first focus already found it in place and visible, and asked for no scrolling.
      expect(focused[0]?.picker).not.toContain('hidden');
      expect(focused[0]?.picker).toContain(`left: ${expected.left}`);
      expect(focused[0]?.options).toEqual({ preventScroll: true });
      vi.restoreAllMocks();
    },
  );
});
