// The event details and the notes editor against serve mode: a reload restores
// the open modal and the editor; a swipe closes the sheet on a phone.
import { expect, shootCard, shoot, test } from './calendar-fixture';

test('a reload brings back the open details modal, and the editor with its unsaved fields', async ({ page, calendar, openCalendar }) => {
  calendar.seed([shoot('A')]);
  await openCalendar();
  await shootCard(page, 'Full Shoot - A').click();
  await expect(page.getByRole('dialog', { name: 'Full Shoot - A' })).toBeVisible();
  await page.reload();
  await expect(page.getByRole('dialog', { name: 'Full Shoot - A' })).toBeVisible();

  await page.getByRole('dialog', { name: 'Full Shoot - A' }).getByRole('button', { name: 'Edit Notes' }).click();
  await page.getByLabel('Images Shot:').fill('41');
  await page.reload();
  await expect(page.getByLabel('Images Shot:')).toHaveValue('41');
});

test.describe('on a phone', () => {
  test.use({ hasTouch: true, viewport: { width: 390, height: 844 } });

  test('a downward drag of more than 80 px on the header closes the details sheet', async ({ page, calendar, openCalendar }) => {
    calendar.seed([shoot('A')]);
    await openCalendar({ osType: 'ios' });
    test.skip((await page.locator('[data-testid="edge-strip"]').count()) === 0, 'serve mode does not take QUELLSTONE_TEST_OS_TYPE yet');
    await shootCard(page, 'Full Shoot - A').click();
    const sheet = page.getByRole('dialog', { name: 'Full Shoot - A' });
    const header = sheet.getByTestId('details-header');
    const drag = async (dy: number) => {
      await header.dispatchEvent('touchstart', { touches: [{ identifier: 1, clientX: 100, clientY: 100 }] });
      await header.dispatchEvent('touchmove', { touches: [{ identifier: 1, clientX: 100, clientY: 100 + dy }] });
      await header.dispatchEvent('touchend', { touches: [], changedTouches: [{ identifier: 1, clientX: 100, clientY: 100 + dy }] });
    };
    await drag(60);
    await page.waitForTimeout(400);
    await expect(sheet).toBeVisible();
    await drag(120);
    await expect(sheet).toHaveCount(0);
    expect(await page.evaluate(() => localStorage.getItem('calendar_selected_event'))).toBeNull();
  });
});
