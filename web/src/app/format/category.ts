/** A service category code: capital letters and digits in groups joined by single underscores. */
const CODE = /^[A-Z0-9]+(?:_[A-Z0-9]+)*$/;

/**
 * The name shown for a category: "Food and drink" for FOOD_AND_DRINK, "Uncategorized" for none;
 * a user's own category name is shown as it is.
 */
export function categoryLabel(category: string | null | undefined): string {
  if (!category) return 'Uncategorized';
  if (!CODE.test(category)) return category;
  const words = category.toLowerCase().replaceAll('_', ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}
