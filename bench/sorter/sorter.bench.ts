// Times the sorter workspace from choosing a shoot folder to every stack
// card and every thumbnail on screen, and the longest task of the page while
// the thumbnails arrive, beside `scan_directory` alone on the same folder.
// Thumbnails load as their cards come into view: the pile is then scrolled
// through a screen at a time, each screen waiting for its thumbnails.
import { truncateSync, writeFileSync } from 'node:fs';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from '../../e2e/fakes/appFixture';
import { rawFile, shortVideo } from '../../e2e/fakes/mediaFixtures';

const BRACKETS = 500;
const VIDEOS = 12;
const RAW_BYTES = 25 * 1024 * 1024;
const ROUNDS = Number(process.env.SORTER_BENCH_ROUNDS ?? 3);

function makeShoot(): string {
  const folder = mkdtempSync(join(tmpdir(), 'quell-sorter-bench-'));
  const times: Array<[number, number]> = [[1, 125], [1, 30], [1, 8]];
  for (let b = 0; b < BRACKETS; b++) {
    for (let e = 0; e < 3; e++) {
      const second = 10 * 3600 + b * 20 + e;
      const clock = [Math.floor(second / 3600), Math.floor(second / 60) % 60, second % 60].map((n) => String(n).padStart(2, '0')).join(':');
      const path = join(folder, `DSC${String(b * 3 + e).padStart(5, '0')}.ARW`);
      writeFileSync(path, rawFile({ time: times[e], taken: `2025:03:07 ${clock}` }));
      truncateSync(path, RAW_BYTES); // sparse: RAW-sized without the disk space
    }
  }
  for (let v = 0; v < VIDEOS; v++) writeFileSync(join(folder, `clip ${v + 1}.mp4`), shortVideo());
  return folder;
}

interface Round {
  scanMs: number;
  firstMs: number;
  cardsMs: number;
  viewMs: number;
  slowestScreenMs: number;
  allMs: number;
  longestTaskMs: number;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function scanAlone(page: Page, folder: string): Promise<number> {
  return page.evaluate(async (folderPath) => {
    const bridge = (window as unknown as { __QUELL__: { invoke(c: string, a?: unknown): Promise<unknown> } }).__QUELL__;
    const start = performance.now();
    await bridge.invoke('scan_directory', { folderPath });
    return performance.now() - start;
  }, folder);
}

interface InView {
  cards: number;
  inView: number;
  drawn: number;
}
type BenchWindow = Window & {
  __inView: () => InView;
  __tasks: PerformanceEntry[];
  __bench: Promise<{ firstMs: number; cardsMs: number; viewMs: number }>;
};

/** Installs the page-side counter: the pile's cards, those in view, and those of them showing a picture. */
async function installCounter(page: Page): Promise<void> {
  await page.evaluate(() => {
    (window as unknown as BenchWindow).__inView = () => {
      const pile = document.querySelector('[data-testid="pile-cards"]');
      if (!pile) return { cards: 0, inView: 0, drawn: 0 };
      const box = pile.getBoundingClientRect();
      const cards = Array.from(pile.querySelectorAll('[data-testid="pile-card"]'));
      const inView = cards.filter((c) => {
        const r = c.getBoundingClientRect();
        return r.bottom > box.top && r.top < box.bottom;
      });
      return { cards: cards.length, inView: inView.length, drawn: inView.filter((c) => c.querySelector('img[alt="Preview"]')).length };
    };
  });
}

/**
 * From the click on the source button: every card drawn, then every
 * thumbnail in view; then the pile is scrolled a screen at a time, each
 * screen waiting for its thumbnails. Long tasks are collected throughout.
 */
async function chooseAndWatch(page: Page, cards: number): Promise<Omit<Round, 'scanMs'>> {
  await installCounter(page);
  await page.evaluate(
    (expected) => {
      const w = window as unknown as BenchWindow;
      w.__tasks = [];
      new PerformanceObserver((list) => w.__tasks.push(...list.getEntries())).observe({ type: 'longtask', buffered: false });
      w.__bench = new Promise((resolve) => {
        const button = Array.from(document.querySelectorAll('button')).find((b) => b.textContent?.includes('Select Media...'));
        let clicked = 0;
        let cardsAt = 0;
        let firstAt = 0;
        button?.addEventListener('click', () => (clicked = performance.now()), { capture: true });
        const look = () => {
          if (clicked) {
            // Until every card is there only count them: measuring boxes would force layouts.
            if (!cardsAt) {
              const count = document.querySelectorAll('[data-testid="pile-cards"] [data-testid="pile-card"]').length;
              if (!firstAt && count > 0) firstAt = performance.now();
              if (count === expected) cardsAt = performance.now();
            } else {
              const seen = w.__inView();
              if (seen.inView > 0 && seen.drawn === seen.inView) {
                resolve({ firstMs: firstAt - clicked, cardsMs: cardsAt - clicked, viewMs: performance.now() - clicked });
                return;
              }
            }
          }
          requestAnimationFrame(look);
        };
        look();
      });
    },
    cards,
  );
  const started = Date.now();
  await page.getByRole('button', { name: 'Select Media...' }).click();
  const first = await page.evaluate(() => (window as unknown as BenchWindow).__bench);
  // Scroll through: each screen's thumbnails must arrive before the next.
  let slowestScreenMs = 0;
  for (;;) {
    const moved = await page.evaluate(() => {
      const pile = document.querySelector('[data-testid="pile-cards"]') as HTMLElement;
      const before = pile.scrollTop;
      pile.scrollTop = before + pile.clientHeight;
      return pile.scrollTop > before;
    });
    if (!moved) break;
    const screenStart = Date.now();
    await page.waitForFunction(
      () => {
        const seen = (window as unknown as BenchWindow).__inView();
        return seen.inView > 0 && seen.drawn === seen.inView;
      },
      undefined,
      { timeout: 20_000 },
    ).catch(async (error) => {
      const seen = await page.evaluate(() => (window as unknown as BenchWindow).__inView());
      throw new Error(`thumbnails did not arrive: ${JSON.stringify(seen)} (${error})`);
    });
    slowestScreenMs = Math.max(slowestScreenMs, Date.now() - screenStart);
  }
  const allMs = Date.now() - started;
  const longestTaskMs = await page.evaluate(() => {
    return Math.max(0, ...(window as unknown as BenchWindow).__tasks.map((t) => t.duration));
  });
  return { firstMs: first.firstMs, cardsMs: first.cardsMs, viewMs: first.viewMs, slowestScreenMs, allMs, longestTaskMs };
}

test('sorter workspace on 1,500 RAW files and 12 videos', async ({ page, openApp }) => {
  const folder = makeShoot();
  const rounds: Round[] = [];
  try {
    for (let r = 0; r < ROUNDS; r++) {
      const answers = join(folder, `../${folder.split('/').pop()}-answers.json`);
      writeFileSync(answers, JSON.stringify([folder]));
      await openApp({ env: { QUELLSTONE_DIALOG_ANSWERS: answers } });
      await page.getByRole('button', { name: 'Files' }).click();
      await expect(page.getByTestId('sorter-tab')).toBeVisible();
      const scanMs = median([await scanAlone(page, folder), await scanAlone(page, folder), await scanAlone(page, folder)]);
      const watched = await chooseAndWatch(page, BRACKETS + VIDEOS);
      rounds.push({ scanMs, ...watched });
      rmSync(answers, { force: true });
      rmSync(`${answers}.shown`, { force: true });
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  const scan = median(rounds.map((r) => r.scanMs));
  const firstCards = median(rounds.map((r) => r.firstMs));
  const cards = median(rounds.map((r) => r.cardsMs));
  const view = median(rounds.map((r) => r.viewMs));
  const screen = median(rounds.map((r) => r.slowestScreenMs));
  const all = median(rounds.map((r) => r.allMs));
  const longest = median(rounds.map((r) => r.longestTaskMs));
  const line = (label: string, ms: number, goal: string) => `${label.padEnd(40)}${ms.toFixed(0).padStart(7)} ms  ${goal}`;
  console.log(
    [
      `sorter bench: ${BRACKETS * 3} RAW files (${BRACKETS} brackets) and ${VIDEOS} videos, median of ${ROUNDS} rounds`,
      line('scan_directory alone', scan, ''),
      line('first cards drawn', firstCards, ''),
      line('every stack card drawn', cards, `goal <= 1000 ms; ${(cards / scan).toFixed(2)} x the scan alone`),
      line('every thumbnail in view drawn', view, `goal <= 5000 ms; ${(view / scan).toFixed(2)} x the scan alone`),
      line('slowest screen while scrolling through', screen, 'goal <= 5000 ms'),
      line('whole pile scrolled through, all drawn', all, `${(all / scan).toFixed(2)} x the scan alone`),
      line('longest task of the page', longest, 'goal < 200 ms'),
    ].join('\n'),
  );
});
