import { execFileSync } from 'node:child_process';
import { defineConfig } from '@playwright/test';

// The browser tests drive Debian's chromium (never a downloaded browser)
// against `quellstone --serve`, which e2e/global-setup.ts starts with HOME
// and the XDG folders in a temporary folder.
function chromiumOnPath(): string {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not on PATH (Debian package "chromium")');
  }
}

export default defineConfig({
  testDir: '../e2e',
  globalSetup: '../e2e/global-setup.ts',
  fullyParallel: false,
  workers: 1,
  retries: 0,
  timeout: 30_000,
  reporter: 'list',
  use: {
    browserName: 'chromium',
    headless: true,
    launchOptions: {
      executablePath: chromiumOnPath(),
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    },
  },
});
