export * from './category';
export * from './dates';
export * from './money';
export * from './relative';
