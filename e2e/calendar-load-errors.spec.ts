// A calendar load that stalls or fails never shows the week as free: a
// period that never loaded shows the error and a Retry; a failed background
// refresh keeps the shown events and adds a banner.
import { dayCard, expect, shoot, shootCard, test } from './calendar-fixture';
import { fail, ok } from './fakes/nativeCommandStubs';

test('a stalled load shows the time-out in words, and Retry loads the week', async ({ page, calendar, stubs, openCalendar }) => {
  calendar.seed([shoot('A')]);
  let stall = true;
  const release: Array<() => void> = [];
  stubs.set('fetch_calendar_json', (args) => {
    if (!stall) return ok(JSON.stringify(calendar.events.filter((e) => e.date >= String(args.start) && e.date <= String(args.end))));
    return new Promise((resolve) => release.push(() => resolve(ok('[]'))));
  });
  await openCalendar();
  const error = page.getByTestId('calendar-load-error');
  await expect(error).toContainText('The calendar did not answer within 4 seconds.', { timeout: 10_000 });
  await expect(error).not.toContainText('SLOW_NETWORK');
  await expect(page.getByText('No shoots scheduled')).toHaveCount(0);
  await expect(page.getByTestId('day-list')).toHaveCount(0);

  stall = false;
  await error.getByRole('button', { name: 'Retry' }).click();
  await expect(shootCard(page, 'Full Shoot - A')).toBeVisible();
  await expect(error).toHaveCount(0);
  // The stalled answer arriving late changes nothing.
  for (const done of release) done();
  await expect(shootCard(page, 'Full Shoot - A')).toBeVisible();
});

test('a failed background refresh keeps the events and adds a banner', async ({ page, calendar, stubs, openCalendar }) => {
  calendar.seed([shoot('A'), shoot('B', { date: '2025-03-06' })]);
  await openCalendar();
  await expect(shootCard(page, 'Full Shoot - B')).toBeVisible();

  stubs.set('fetch_calendar_json', () => fail('Google API Error: 503 Service Unavailable'));
  // The application coming back to the front refreshes silently 1.5 s later.
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  const banner = page.getByTestId('calendar-refresh-error');
  await expect(banner).toContainText('Google API Error: 503 Service Unavailable');
  await expect(shootCard(page, 'Full Shoot - A')).toBeVisible();
  await expect(dayCard(page, '2025-03-06')).toContainText('Full Shoot - B');
  await expect(page.getByTestId('calendar-load-error')).toHaveCount(0);

  calendar.install();
  await banner.getByRole('button', { name: 'Retry' }).click();
  await expect(banner).toHaveCount(0);
  await expect(shootCard(page, 'Full Shoot - A')).toBeVisible();
});
