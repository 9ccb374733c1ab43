// The calendar screen's periods and cards against serve mode.
import { COMPLETE_NOTES, dayCard, expect, shootCard, shoot, test, TODAY } from './calendar-fixture';

test('the week shows one card per day with its shoots, and "No shoots scheduled" elsewhere', async ({ page, calendar, openCalendar }) => {
  calendar.seed([
    shoot('A', { time: '9:30am', tags: ['Aerials', 'Twilight'] }),
    shoot('slot', { summary: 'Open', date: '2025-03-06', description: '' }),
    shoot('B', { date: '2025-03-08', description: COMPLETE_NOTES }),
    shoot('next-week', { date: '2025-03-10' }),
  ]);
  await openCalendar();
  await expect(page.locator('.app-card')).toHaveCount(7);
  await expect(page.locator('.app-card').first()).toHaveAttribute('data-date-key', '2025-03-02');
  await expect(page.locator('#today-card')).toHaveAttribute('data-date-key', TODAY);
  await expect(page.locator('#today-card')).toContainText('TODAY');
  await expect(shootCard(page, 'Full Shoot - A')).toContainText('9:30am');
  await expect(shootCard(page, 'Full Shoot - A')).toContainText('Twilight');
  await expect(shootCard(page, 'Full Shoot - A').getByRole('button', { name: 'Do Notes' })).toBeVisible();
  await expect(shootCard(page, 'Full Shoot - B').getByRole('button')).toHaveCount(0);
  await expect(dayCard(page, '2025-03-06')).toContainText('No shoots scheduled');
  await expect(page.getByText('No shoots scheduled')).toHaveCount(5);
  await expect(page.getByText('Full Shoot - next-week')).toHaveCount(0);
  expect(calendar.fetches()).toContainEqual({ start: '2025-03-02', end: '2025-03-08' });

  await page.getByTitle('Next').click();
  await expect(shootCard(page, 'Full Shoot - next-week')).toBeVisible();
  expect(calendar.fetches()).toContainEqual({ start: '2025-03-09', end: '2025-03-15' });
});

test('the side menu switches to the Day and Month views', async ({ page, calendar, openCalendar }) => {
  calendar.seed([shoot('A'), shoot('late', { date: '2025-03-31' })]);
  await openCalendar();
  await page.getByTitle('Menu').click();
  await page.getByRole('button', { name: 'Month', exact: true }).click();
  await expect(page.locator('.app-card')).toHaveCount(31);
  await expect(shootCard(page, 'Full Shoot - late')).toBeVisible();
  expect(calendar.fetches()).toContainEqual({ start: '2025-03-01', end: '2025-03-31' });
  await page.getByTitle('Menu').click();
  await page.getByRole('button', { name: 'Day', exact: true }).click();
  await expect(page.locator('.app-card')).toHaveCount(1);
  await expect(page.locator('#today-card')).toContainText('Full Shoot - A');
});

test('a one-line title is drawn whole: its time pill does not fade at the bottom', async ({ page, context, calendar, openCalendar }) => {
  calendar.seed([shoot('A', { time: '9:00am' })]);
  await openCalendar();
  const pill = shootCard(page, 'Full Shoot - A').getByText('9:00am', { exact: true });
  await expect(pill).toBeVisible();
  const png = (await pill.screenshot({ animations: 'disabled' })).toString('base64');
  // The browser decodes the picture in a blank page, away from the app's policy.
  const blank = await context.newPage();
  const [top, bottom] = await blank.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height });
    const g = canvas.getContext('2d')!;
    g.drawImage(image, 0, 0);
    // Inside the pill's left padding, clear of its rounded ends and of the text.
    const at = (y: number) => [...g.getImageData(Math.round(image.width * 0.04) + 2, y, 1, 1).data.slice(0, 3)];
    const inset = Math.round(image.height * 0.2);
    return [at(inset), at(image.height - 1 - inset)];
  }, png);
  await blank.close();
  expect(top).toEqual([0, 123, 255]);
  expect(bottom).toEqual(top);
});
