// The category records the service answers with.

export type { CategorySummary, Merchant, Rule } from '@service/money/categories/schemas';
