import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeTheme } from '../theme/theme';
import { MediaImportPanel } from './MediaImportPanel';
import type { LocalEntry } from './native';
import type { MediaImport } from './useMediaImport';
import type { TodaysShoots } from './useTodaysShoots';

const theme = makeTheme(true);
afterEach(cleanup);

const entries: LocalEntry[] = [
  { name: 'DCIM', path: '/media/CARD/DCIM', is_dir: true, modified_at: null },
  { name: 'a.jpg', path: '/media/CARD/a.jpg', is_dir: false, modified_at: 1_700_000_000 },
];

function panel(state: Partial<MediaImport> = {}): MediaImport {
  return {
    open: true,
    drives: ['/media/CARD'],
    sourcePath: '/media/CARD',
    entries,
    selection: { paths: [], anchor: null },
    importing: false,
    progress: null,
    done: false,
    drivesLoading: false,
    ejecting: false,
    currentDrive: '/media/CARD',
    atTop: true,
    openImportPanel: vi.fn(),
    closeImportPanel: vi.fn(),
    loadDrives: vi.fn(async () => {}),
    browseSource: vi.fn(async () => {}),
    goUpSource: vi.fn(),
    toggleImportSelection: vi.fn(),
    toggleSelectAll: vi.fn(),
    importSelected: vi.fn(async () => {}),
    cancelImport: vi.fn(),
    ejectDrive: vi.fn(async () => {}),
    ...state,
  };
}

const shoots = { calendarPanelOpen: false, toggleCalendarPanel: vi.fn() } as unknown as TodaysShoots;

describe('MediaImportPanel', () => {
  it('passes the shift state of a tick, and enters a folder by its row but not by its tick', () => {
    const state = panel();
    render(<MediaImportPanel theme={theme} panel={state} shoots={shoots} />);
    fireEvent.click(screen.getByRole('checkbox', { name: 'a.jpg' }), { shiftKey: true });
    expect(state.toggleImportSelection).toHaveBeenCalledWith(1, '/media/CARD/a.jpg', true);
    fireEvent.click(screen.getByRole('checkbox', { name: 'DCIM' }));
    expect(state.toggleImportSelection).toHaveBeenLastCalledWith(0, '/media/CARD/DCIM', false);
    expect(state.browseSource).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('DCIM'));
    expect(state.browseSource).toHaveBeenCalledWith('/media/CARD/DCIM');
    expect(screen.getByRole('button', { name: 'Copy Selected To...' })).toHaveProperty('disabled', true);
  });

  it('closes on Escape and outside clicks, but not while copying', () => {
    const idle = panel();
    const view = render(<MediaImportPanel theme={theme} panel={idle} shoots={shoots} />);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(idle.closeImportPanel).toHaveBeenCalledTimes(1);
    view.unmount();

    const copying = panel({
      importing: true,
      progress: { current_file: 'a.jpg', bytes_copied: 1024, total_bytes: 4096, bytes_per_second: 0 },
    });
    const { container } = render(<MediaImportPanel theme={theme} panel={copying} shoots={shoots} />);
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(container.firstElementChild as Element);
    expect(copying.closeImportPanel).not.toHaveBeenCalled();
    expect(screen.getByRole('status').textContent).toContain('1 KB / 4 KB');
    expect(screen.getByRole('status').textContent).toContain('ETA: Calculating...');
    fireEvent.click(screen.getByRole('button', { name: /Stop Transfer/ }));
    expect(copying.cancelImport).toHaveBeenCalled();
  });
});
