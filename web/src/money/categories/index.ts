// The category vocabulary of the client: the records, the transfer and spending rules that every
// money screen counts with, the category list and rule creation, and the category picker.

export type { CategorySummary, Merchant, Rule } from './types';
export {
  isTransfer,
  isTransferCategory,
  spendingByCategory,
  spendingCents,
  type RuleSubject,
} from './spending';
export { createRule, fetchCategories } from './api';
export { CategoryPicker, type CategoryPickerProps } from './CategoryPicker';
