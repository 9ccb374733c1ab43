// The screens' own messages and questions in serve mode, shown in the page:
// a failed notes save says so, and a slot is deleted only after its question.
import { expect, shoot, shootCard, test } from './calendar-fixture';
import { fail, ok } from './fakes/nativeCommandStubs';

test('a failed notes save shows its message in the page', async ({ page, calendar, stubs, openCalendar }) => {
  calendar.seed([shoot('A')]);
  await openCalendar();
  stubs.set('update_event_description', () => fail('Failed to update event description: 503 Service Unavailable'));
  await shootCard(page, 'Full Shoot - A').click();
  await page.getByRole('dialog', { name: 'Full Shoot - A' }).getByRole('button', { name: 'Edit Notes' }).click();
  await page.getByLabel('Images Shot:').fill('41');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  const message = page.locator('[data-prompt="dialog"]');
  await expect(message).toContainText('Failed to save notes. Please check console.');
  await message.getByRole('button', { name: 'Ok' }).click();
  await expect(message).toHaveCount(0);
});

test('deleting an availability slot asks first, and only a yes deletes it', async ({ page, calendar, stubs, openCalendar }) => {
  // A slot carries no booking text: one with the notes block would be a booking.
  calendar.seed([shoot('slot', { summary: 'Unavailable', description: '' })]);
  stubs.set('delete_event', () => ok(null));
  await openCalendar();
  await page.getByTitle('Menu').click();
  await page.getByRole('button', { name: 'Manage Availability' }).click();
  await page.getByRole('button', { name: /UNAVAILABLE/ }).click();
  const manage = page.getByRole('dialog', { name: 'Manage Availability' }).last();
  await manage.getByRole('button', { name: 'Delete' }).click();
  const question = page.locator('[data-prompt="dialog"]');
  await expect(question).toContainText('Confirm Delete');
  await expect(question).toContainText('Are you sure you want to delete this availability slot?');
  await question.getByRole('button', { name: 'Cancel' }).click();
  await expect(question).toHaveCount(0);
  expect(stubs.callsOf('delete_event')).toHaveLength(0);

  await manage.getByRole('button', { name: 'Delete' }).click();
  await question.getByRole('button', { name: 'Delete' }).click();
  await expect.poll(() => stubs.callsOf('delete_event')).toEqual([{ eventId: 'slot', deleteSeries: false }]);
});

test('Escape closes the modal opened last, as its Cancel or close would', async ({ page, calendar, openCalendar }) => {
  calendar.seed([shoot('A')]);
  await openCalendar();
  await shootCard(page, 'Full Shoot - A').click();
  const details = page.getByRole('dialog', { name: 'Full Shoot - A' });
  await expect(details).toBeVisible();
  await expect.poll(() => details.evaluate((d) => d.contains(document.activeElement))).toBe(true);
  await details.getByRole('button', { name: 'Edit Notes' }).click();
  const editor = page.getByRole('dialog', { name: 'Edit Notes' });
  await expect(editor).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(editor).toHaveCount(0);
  await expect(details).toBeVisible();
  // Focus came back into the details modal, which owns the keyboard again.
  await expect.poll(() => details.evaluate((d) => d.contains(document.activeElement))).toBe(true);
  await page.keyboard.press('Escape');
  await expect(details).toHaveCount(0);

  await page.getByTitle('Menu').click();
  const menu = page.getByRole('navigation', { name: 'Tools' });
  await expect.poll(() => menu.evaluate((m) => m.contains(document.activeElement))).toBe(true);
  await menu.getByRole('button', { name: 'Price Sheet' }).click();
  const prices = page.getByRole('dialog', { name: 'Price Sheet' });
  await expect(prices).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(prices).toBeHidden();
});
