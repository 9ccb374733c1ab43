import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// The start page is served under a policy that admits scripts only by hash
// and styles only by the page's nonce: the build must not inline anything.
export default defineConfig({
  plugins: [react()],
  clearScreen: false,
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // Keeps the -webkit- forms (appearance) that the window's web view reads.
    cssTarget: ['chrome111', 'safari14'],
  },
  test: {
    projects: [
      {
        extends: true,
        test: { name: 'logic', environment: 'node', include: ['src/**/*.test.ts'], exclude: ['src/stats/**'] },
      },
      // Dates and pay periods are checked in the firm's zone and on both sides of it.
      ...['America/Chicago', 'UTC', 'Asia/Tokyo'].map((zone) => ({
        extends: true as const,
        test: { name: `stats ${zone}`, environment: 'node', include: ['src/stats/**/*.test.ts'], env: { TZ: zone } },
      })),
      {
        extends: true,
        test: { name: 'components', environment: 'jsdom', include: ['src/**/*.test.tsx'] },
      },
    ],
  },
});
