import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['test/**/*.test.ts'],
    environment: 'node',
    // Sign-in tests hash passwords with scrypt many times over; slow machines need the room.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
