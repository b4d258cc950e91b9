import { describe, expect, it } from 'vitest';
import { parseDetails } from './details';
import {
  buildBody,
  checkStep2,
  chooseKind,
  chooseSecured,
  initialWizard,
  stepCount,
  toggleDebt,
  type WizardState,
} from './wizard';

const filled = (changes: Partial<WizardState>): WizardState => ({
  ...initialWizard('VEHICLE'),
  name: ' Family Car ',
  amount: '18,500',
  date: '2027-04-01',
  ...changes,
});

describe('the wizard steps', () => {
  it('opens on the tiles with OTHER, or on step 2 with a preset kind', () => {
    expect(initialWizard(null)).toMatchObject({ step: 1, kind: 'OTHER', balanceMode: 'VALUATION' });
    expect(initialWizard('CASH')).toMatchObject({ step: 2, kind: 'CASH', balanceMode: 'LEDGER' });
    expect([
      stepCount('PROPERTY'),
      stepCount('VEHICLE'),
      stepCount('CASH'),
      stepCount('LOAN'),
    ]).toEqual([3, 3, 2, 2]);
  });

  it("keeps the name and amounts across a change of kind, and drops the old kind's choices", () => {
    const state = toggleDebt(
      chooseSecured(
        filled({
          details: { make: 'Honda' },
          liability: { debtKind: 'AUTO', apr: '5', minimumPayment: '300', nextDueDate: '' },
        }),
        true,
      ),
      'debt-1',
    );
    const changed = chooseKind(state, 'CASH');
    expect(changed).toMatchObject({
      kind: 'CASH',
      balanceMode: 'LEDGER',
      name: ' Family Car ',
      amount: '18,500',
      details: {},
      secured: false,
      selected: [],
    });
    expect(changed.liability).toEqual({
      debtKind: 'LOAN',
      apr: '',
      minimumPayment: '',
      nextDueDate: '',
    });
  });

  it('keeps ticked debts in the order they were ticked, and clears them with "Nothing, I own it outright"', () => {
    let state = chooseSecured(filled({}), true);
    state = toggleDebt(toggleDebt(toggleDebt(state, 'b'), 'a'), 'c');
    state = toggleDebt(state, 'a');
    expect(state.selected).toEqual(['b', 'c']);
    expect(chooseSecured({ ...state, loanShown: true }, false)).toMatchObject({
      selected: [],
      loanShown: false,
    });
  });
});

describe('checking step 2', () => {
  it.each([
    [{ name: '  ' }, 'Give the account a name.'],
    [{ amount: '' }, 'Enter a value above zero.'],
    [{ amount: '0' }, 'Enter a value above zero.'],
    [{ date: ' ' }, 'Choose a value date.'],
    [{ balanceMode: 'LEDGER', amount: '-5' }, 'Enter an opening balance above zero.'],
    [{ balanceMode: 'LEDGER', date: '' }, 'Choose an opening date.'],
    [{ details: { year: '19' } }, 'Enter a four-digit year, like 2019.'],
    [
      {
        kind: 'LOAN',
        liability: { debtKind: 'LOAN', apr: '6.25%', minimumPayment: '', nextDueDate: '' },
      },
      'Enter a valid APR, like 6.25.',
    ],
    [
      {
        kind: 'LOAN',
        liability: { debtKind: 'LOAN', apr: '10000.01', minimumPayment: '', nextDueDate: '' },
      },
      'Enter a valid APR, like 6.25.',
    ],
  ] as Array<[Partial<WizardState>, string]>)('%j: %s', (changes, message) => {
    expect(checkStep2(filled(changes))).toEqual({ error: message });
  });

  it('builds a vehicle with its details and a loan with its liability', () => {
    expect(checkStep2(filled({ details: { year: ' 2019 ', make: 'Honda', model: '' } }))).toEqual({
      body: {
        name: 'Family Car',
        kind: 'VEHICLE',
        balanceMode: 'VALUATION',
        valueCents: 1_850_000,
        valueDate: '2027-04-01',
        details: { year: 2019, make: 'Honda' },
      },
    });
    expect(checkStep2(filled({ details: { make: 'Honda' } }))).toMatchObject({
      body: { details: { make: 'Honda' } },
    });
    expect(checkStep2(filled({}))).not.toHaveProperty('body.details');
    const loan = (apr: string) =>
      checkStep2(
        filled({
          kind: 'LOAN',
          liability: {
            debtKind: 'MORTGAGE',
            apr,
            minimumPayment: '1,200',
            nextDueDate: '2027-05-01',
          },
        }),
      );
    expect(loan('6.25')).toMatchObject({
      body: {
        liability: {
          kind: 'MORTGAGE',
          interestRateBps: 625,
          minimumPaymentCents: 120_000,
          nextDueDate: '2027-05-01',
        },
      },
    });
    expect(loan('1000')).toMatchObject({ body: { liability: { interestRateBps: 100_000 } } });
    expect(loan('')).toMatchObject({ body: { liability: { interestRateBps: null } } });
  });
});

describe('adding a secured asset', () => {
  it('sends neither debts nor a loan when "Something secures it" has nothing chosen', () => {
    const { body } = buildBody(chooseSecured(filled({}), true)) as { body: object };
    expect(body).not.toHaveProperty('securedByDebtIds');
    expect(body).not.toHaveProperty('loan');
  });

  it('checks the manual loan fields in order and sends the loan', () => {
    const base = toggleDebt(chooseSecured(filled({}), true), 'card');
    const loan = {
      name: 'Car Loan',
      amount: '9,200',
      date: '2027-04-01',
      debtKind: 'AUTO' as const,
      apr: '5.49',
      minimumPayment: '',
      nextDueDate: '',
    };
    for (const [changes, message] of [
      [{ name: ' ' }, 'Give the loan a name.'],
      [{ amount: '' }, 'Enter a balance above zero for the loan.'],
      [{ date: '' }, 'Choose a value date for the loan.'],
      [{ apr: 'abc' }, 'Enter a valid APR, like 6.25.'],
    ] as const) {
      expect(buildBody({ ...base, loanShown: true, loan: { ...loan, ...changes } })).toEqual({
        error: message,
      });
    }
    expect(buildBody({ ...base, loanShown: true, loan })).toMatchObject({
      body: {
        securedByDebtIds: ['card'],
        loan: {
          name: 'Car Loan',
          valueCents: 920_000,
          valueDate: '2027-04-01',
          liability: {
            kind: 'AUTO',
            interestRateBps: 549,
            minimumPaymentCents: null,
            nextDueDate: null,
          },
        },
      },
    });
  });

  it('reads a property with no filled field as no details', () => {
    expect(parseDetails('PROPERTY', { address: '  ', city: '' })).toEqual({
      ok: true,
      details: null,
    });
  });
});
