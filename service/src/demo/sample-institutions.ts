/** An account as an institution offers it, before it is linked. */
export interface AccountTemplate {
  name: string;
  type: string;
  subtype: string | null;
  mask: string | null;
  currentCents: number | null;
  availableCents: number | null;
  interestRateBps: number | null;
}

/** An institution the hosted link page offers. */
export interface SampleInstitution {
  /** The form value of its choice on the hosted page. */
  key: string;
  institutionId: string;
  name: string;
  accounts: readonly AccountTemplate[];
}

/** An account template; the two optional balances default to none. */
export function accountTemplate(
  name: string,
  type: string,
  subtype: string,
  mask: string,
  currentCents: number | null,
  extra: Partial<Pick<AccountTemplate, 'availableCents' | 'interestRateBps'>> = {},
): AccountTemplate {
  return {
    name,
    type,
    subtype,
    mask,
    currentCents,
    availableCents: extra.availableCents ?? null,
    interestRateBps: extra.interestRateBps ?? null,
  };
}

const account = accountTemplate;

/** The institutions a new link can connect, in the order the hosted page lists them. */
export const SAMPLE_INSTITUTIONS: readonly SampleInstitution[] = [
  {
    key: 'ridgeline',
    institutionId: 'ins_local_ridgeline',
    name: 'Ridgeline Bank',
    accounts: [
      account('Everyday Checking', 'depository', 'checking', '6204', 356_210, { availableCents: 351_210 }),
      account('High-Yield Savings', 'depository', 'savings', '6217', 2_104_500, { availableCents: 2_104_500 }),
    ],
  },
  {
    key: 'harbor',
    institutionId: 'ins_local_harbor',
    name: 'Harbor Federal Credit Union',
    accounts: [
      account('Share Checking', 'depository', 'checking', '3308', 128_455, { availableCents: 128_455 }),
      account('Auto Loan', 'loan', 'auto', '3391', 1_432_000, { interestRateBps: 649 }),
    ],
  },
  {
    key: 'summit',
    institutionId: 'ins_local_summit',
    name: 'Summit Card Co.',
    accounts: [
      account('Summit Rewards Card', 'credit', 'credit card', '7702', 124_599, {
        availableCents: 875_401,
        interestRateBps: 2449,
      }),
    ],
  },
];

export function sampleInstitution(key: string): SampleInstitution | undefined {
  return SAMPLE_INSTITUTIONS.find((institution) => institution.key === key);
}
