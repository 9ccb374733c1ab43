import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useTwoStepSheet } from '../calendar/sheet';
import { LIGHT_THEME } from '../theme/theme';
import { priceSheetGroups } from './priceFilter';
import { PriceSheetModal } from './PriceSheetModal';

// The calendar screen holds the sheet's state; this stands in for it.
function Host({ isMobile }: { isMobile: boolean }) {
  const sheet = useTwoStepSheet();
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('All');
  return (
    <>
      <button type="button" onClick={sheet.open}>
        open sheet
      </button>
      <PriceSheetModal
        mounted={sheet.mounted}
        visible={sheet.visible}
        search={search}
        setSearch={setSearch}
        category={category}
        setCategory={setCategory}
        onClose={sheet.close}
        isMobile={isMobile}
        theme={LIGHT_THEME}
      />
    </>
  );
}

const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));

function openSheet(isMobile = false) {
  render(<Host isMobile={isMobile} />);
  fireEvent.click(screen.getByText('open sheet'));
}

const search = (text: string) =>
  fireEvent.change(screen.getByPlaceholderText('Search services, prices, sqft...'), { target: { value: text } });
const rowNames = () => screen.queryAllByTestId('price-row').map((row) => row.querySelector('strong')?.textContent);
const groupNames = () => [...document.querySelectorAll('section')].map((s) => s.getAttribute('aria-label'));


beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('PriceSheetModal', () => {
  it('is mounted at once, shown 16 ms later, hidden on close and gone 300 ms later', () => {
    render(<Host isMobile={false} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByText('open sheet'));
    const overlay = screen.getByTestId('price-sheet-overlay');
    expect([overlay.style.opacity, overlay.style.pointerEvents]).toEqual(['0', 'none']);
    tick(16);
    expect([overlay.style.opacity, overlay.style.pointerEvents]).toEqual(['1', 'auto']);
    fireEvent.click(screen.getByRole('dialog'));
    expect(overlay.style.opacity).toBe('1');
    fireEvent.click(overlay);
    expect(overlay.style.opacity).toBe('0');
    tick(299);
    expect(screen.queryByRole('dialog')).not.toBeNull();
    tick(1);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('lists every group in list order with "All"', () => {
    openSheet();
    // The order itself is the filter's, tested with the list.
    expect(groupNames()).toEqual(priceSheetGroups('All', '').map((g) => g.subCategory));
    expect(groupNames()).toHaveLength(14);
    expect(rowNames()).toHaveLength(82);
  });

  it('searches tiers and details but not single prices', () => {
    openSheet();
    search('$79');
    expect(rowNames()).toEqual(['Apartment / Multi-Family (AMF)', 'Aerial Mini 2i', 'PORT Premium']);
    search('10k');
    expect(rowNames()).toHaveLength(9);
  });

  it('shows a row with its details, single price or tier boxes', () => {
    openSheet();
    search('Aerial Mini 2i + Curb');
    const row = screen.getByTestId('price-row');
    expect(within(row).getByText('MLS')).toBeTruthy();
    expect(within(row).getByText('$139')).toBeTruthy();
    expect(within(row).getByText('$249')).toBeTruthy();
    search('Cancellation');
    expect(screen.getByText('under 4 hrs notice')).toBeTruthy();
    expect(screen.getByText('$49').style.color).toBe('rgb(39, 174, 96)');
  });

  it('"Common" shows 21 rows in nine groups; a chip with a search that matches nothing says so', () => {
    openSheet();
    fireEvent.click(screen.getByRole('button', { name: 'Common' }));
    expect(rowNames()).toHaveLength(21);
    expect(groupNames()).toHaveLength(9);
    expect(screen.getByRole('button', { name: 'Common' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Add-ons' }));
    search('matterport');
    expect(screen.getByText('No matching services found.')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Clear price search'));
    expect(rowNames().length).toBeGreaterThan(0);
  });

  it.each([
    [80, false],
    [81, true],
  ])('on mobile a drag of %i px on the header closes the sheet: %s', (distance, closes) => {
    openSheet(true);
    tick(16);
    const header = screen.getByTestId('price-sheet-header');
    const panel = screen.getByRole('dialog');
    fireEvent.touchStart(header, { touches: [{ clientX: 0, clientY: 10 }] });
    fireEvent.touchMove(header, { touches: [{ clientX: 0, clientY: 10 + distance }] });
    fireEvent.touchEnd(header);
    expect(panel.style.transform).toBe(closes ? 'translateY(100%)' : 'translateY(0px)');
    tick(280);
    expect(screen.getByTestId('price-sheet-overlay').style.opacity).toBe(closes ? '0' : '1');
    tick(300);
    expect(screen.queryByRole('dialog') === null).toBe(closes);
    if (closes) {
      // Reopened, it stands in place again.
      fireEvent.click(screen.getByText('open sheet'));
      tick(16);
      expect(screen.getByRole('dialog').style.transform).toBe('translateY(0px)');
    }
  });
});
