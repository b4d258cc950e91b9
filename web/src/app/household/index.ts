export { HouseholdProvider, useHousehold, useViewOnly } from './HouseholdProvider';
export type {
  Household,
  HouseholdContextValue,
  HouseholdInvite,
  HouseholdMember,
  HouseholdRole,
} from './household';
