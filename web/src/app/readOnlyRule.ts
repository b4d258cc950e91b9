// The read-only rule for view-only household members, applied to the DOM of an area: buttons of
// kind primary or danger are disabled and write controls (data-writes) made inert, except inside
// containers marked data-writable. Only what the rule itself changed is undone afterwards.

const RULE_BUTTONS = 'button[data-kind="primary"], button[data-kind="danger"]';
const WRITE_CONTROLS = '[data-writes]';
const WRITABLE = '[data-writable]';

/** Attributes whose change may make an element subject to the rule again. */
export const READ_ONLY_OBSERVED_ATTRIBUTES = [
  'disabled',
  'inert',
  'data-kind',
  'data-writes',
  'data-writable',
];

export class ReadOnlyRule {
  private readonly disabledByRule = new Set<HTMLButtonElement>();
  private readonly inertByRule = new Set<HTMLElement>();

  constructor(private readonly root: HTMLElement) {}

  /** Applies the rule to everything now inside the area. Safe to call again at any time. */
  apply(): void {
    for (const element of this.disabledByRule) {
      if (!element.isConnected) this.disabledByRule.delete(element);
    }
    for (const element of this.inertByRule) {
      if (!element.isConnected) this.inertByRule.delete(element);
    }
    for (const button of this.root.querySelectorAll<HTMLButtonElement>(RULE_BUTTONS)) {
      if (button.disabled || button.closest(WRITABLE)) continue;
      button.disabled = true;
      this.disabledByRule.add(button);
    }
    for (const control of this.root.querySelectorAll<HTMLElement>(WRITE_CONTROLS)) {
      if (control.hasAttribute('inert') || control.closest(WRITABLE)) continue;
      control.setAttribute('inert', '');
      this.inertByRule.add(control);
    }
  }

  /**
   * Hands elements back to their screen: a button the rule disabled that the screen then disables
   * itself (or a write control it makes inert itself) stays so when the rule is lifted.
   */
  release(records: readonly MutationRecord[]): void {
    for (const record of records) {
      if (record.type !== 'attributes') continue;
      const target = record.target as HTMLElement;
      if (record.attributeName === 'disabled' && target.hasAttribute('disabled')) {
        this.disabledByRule.delete(target as HTMLButtonElement);
      } else if (record.attributeName === 'inert' && target.hasAttribute('inert')) {
        this.inertByRule.delete(target);
      }
    }
  }

  /** Undoes exactly what `apply` changed. */
  restore(): void {
    for (const button of this.disabledByRule) button.disabled = false;
    for (const control of this.inertByRule) control.removeAttribute('inert');
    this.disabledByRule.clear();
    this.inertByRule.clear();
  }
}

/**
 * Applies the rule to `root` now and on every change of its content, until the returned function
 * is called, which stops following changes and restores what the rule changed.
 */
export function enforceReadOnly(root: HTMLElement): () => void {
  const rule = new ReadOnlyRule(root);
  rule.apply();
  const observer = new MutationObserver((records) => {
    // Every record here comes from the screen: the rule's own changes are taken away below.
    rule.release(records);
    rule.apply();
    // The rule's own changes need no second pass.
    observer.takeRecords();
  });
  observer.observe(root, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: READ_ONLY_OBSERVED_ATTRIBUTES,
  });
  return () => {
    observer.disconnect();
    rule.restore();
  };
}
