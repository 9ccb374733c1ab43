// The sorter benchmark runs as one Playwright test against its own serve
// mode; it takes the browser settings of the browser tests.
import { defineConfig } from '@playwright/test';
import base from '../../web/playwright.config';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: process.env.BENCH_MATCH ?? 'sorter.bench.ts',
  globalSetup: undefined,
  timeout: 600_000,
  reporter: 'line',
});
