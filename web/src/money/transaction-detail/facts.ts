// How the detail writes what the bank sent: dates, times, codes, the website, the place.

import type { TransactionLocation } from '../transactions';

/** A year-month-day date as "Mar 4, 2025". */
export function longDate(day: string): string {
  const [year, month, date] = day.split('-').map(Number);
  return new Date(year ?? 1970, (month ?? 1) - 1, date ?? 1).toLocaleDateString('en-US', {
    month: 'short',
    day: 'numeric',
    year: 'numeric',
  });
}

/** The time of an instant as "3:05 PM" (local time); empty when it does not read as an instant. */
export function clockTime(instant: string): string {
  const moment = new Date(instant);
  if (Number.isNaN(moment.getTime())) return '';
  return moment.toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit' });
}

/** A code as words: "in_store" gives "In store". */
export function humanize(code: string): string {
  const words = code.toLowerCase().replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** The website over HTTPS, whatever scheme the stored value had. */
export function websiteUrl(website: string): string {
  return `https://${website.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '')}`;
}

/** The website as shown: the host without a scheme. */
export function websiteText(website: string): string {
  return website.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '');
}

/**
 * The place as up to two lines: the address and "Store #<n>", then city and region followed by
 * the postal code; parts that are missing are left out, and so are empty lines.
 */
export function placeLines(location: TransactionLocation): string[] {
  const first = [location.address, location.storeNumber ? `Store #${location.storeNumber}` : null]
    .filter(Boolean)
    .join(', ');
  const cityRegion = [location.city, location.region].filter(Boolean).join(', ');
  const second = [cityRegion, location.postalCode].filter(Boolean).join(' ');
  return [first, second].filter((line) => line !== '');
}

/** A place worth showing: it has an address, a city or a region. */
export const hasPlace = (location: TransactionLocation | null): location is TransactionLocation =>
  location !== null && Boolean(location.address || location.city || location.region);
