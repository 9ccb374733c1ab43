import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./native', () => import('./testing/nativeDouble'));

import { LIGHT_THEME } from '../theme/theme';
import type { AssetItem } from './assetItem';
import { SorterTab } from './SorterTab';
import * as native from './testing/nativeDouble';
import { disk, onDisk } from './testing/nativeDouble';

beforeEach(() => {
  native.resetNative();
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function sortedEntry(folder: string, files: string[], group: string, extra: Partial<AssetItem> = {}): AssetItem {
  return { ...onDisk(folder, files, extra), id: `stored-${files[0]}`, room_label: group };
}

async function show(storage: Record<string, string> = {}) {
  for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  render(<SorterTab theme={LIGHT_THEME} isMobile={false} numberVideosInOrder />);
  for (let i = 0; i < 4; i++) await act(async () => {});
}

const storedSorted = () => JSON.parse(localStorage.getItem('sorter_global_sorted') ?? 'null') as AssetItem[];
const sortedPanel = () => screen.getByRole('region', { name: 'Sorted' });
const pileNames = () => within(screen.getByRole('region', { name: 'Unsorted' })).queryAllByTestId('pile-card').map((c) => c.textContent);
const settle = async () => {
  for (let i = 0; i < 6; i++) await act(async () => {});
};

describe('stored sorting', () => {
  it.each([
    { case: 'not JSON', text: '{"oops' },
    { case: 'not an array', text: '{"id":"x"}' },
  ])('a current key that is $case counts as absent: the older key is read once and removed', async ({ text }) => {
    const main = sortedEntry('/s', ['a.jpg'], 'Main');
    const loose = sortedEntry('/s', ['b.jpg'], 'Unsorted');
    await show({ sorter_global_sorted: text, sorter_stacks: JSON.stringify([main, loose, { broken: true }]) });
    expect(within(sortedPanel()).getAllByTestId('stack-card').map((c) => c.dataset.stackName)).toEqual(['a.jpg']);
    expect(localStorage.getItem('sorter_stacks')).toBeNull();
    expect(storedSorted()).toEqual([main]);
  });
});

describe('setup', () => {
  it('falls back to the newest date when the stored one is gone, keeping the stored shoot it holds', async () => {
    const dirs = (...names: string[]) => names.map((name) => ({ name, isDirectory: true }));
    native.listFolder.mockImplementation(async (path: string) =>
      path === '/out' ? dirs('3-7-25', '12-1-24', 'notes') : path === '/out/3-7-25' ? dirs('10_x', '2_y', '1_z') : [],
    );
    await show({ sorter_base_output: '/out', sorter_selected_date: '1-1-20', sorter_selected_shoot: '2_y' });
    const shoot = screen.getByRole('combobox', { name: 'Quick-Select Target Shoot' }) as HTMLSelectElement;
    expect([...shoot.options].map((o) => o.value)).toEqual(['', '1_z', '2_y', '10_x']);
    expect(shoot.value).toBe('2_y');
    expect(localStorage.getItem('sorter_selected_date')).toBe('3-7-25');
  });

  it('opens the picker at the nearest existing parent of a source that is gone', async () => {
    native.pathExists.mockImplementation(async (path: string) => path === '/media');
    await show({ sorter_raw_media: '/media/card/DCIM' });
    native.answers.picked.push('/media/other');
    disk.set('/media/other', [onDisk('/media/other', ['new.jpg'])]);
    fireEvent.click(screen.getByRole('button', { name: 'DCIM' }));
    await settle();
    expect(native.pickFolder).toHaveBeenCalledWith('/media');
    expect(localStorage.getItem('sorter_raw_media')).toBe('/media/other');
    expect(pileNames()).toEqual([expect.stringContaining('new.jpg')]);
  });
});

describe('scans', () => {
  it('shows only the later folder when two scans overlap', async () => {
    disk.set('/shoot', [onDisk('/shoot', ['root.jpg']), onDisk('/shoot', ['sub'], { asset_type: 'Folder' })]);
    disk.set('/shoot/sub', [onDisk('/shoot/sub', ['inner.jpg'])]);
    await show({ sorter_raw_media: '/shoot', sorter_current_path: '/shoot' });
    fireEvent.click(screen.getByRole('button', { name: 'Open folder sub' }));
    await settle();
    // Back at the root the cached pile shows at once and a background scan starts, held here...
    let release: () => void = () => {};
    native.gates.set('/shoot', new Promise<void>((r) => (release = r)));
    fireEvent.click(within(screen.getByRole('navigation', { name: 'Folder path' })).getByRole('button', { name: 'shoot' }));
    await settle();
    // ...while the photographer enters the sub-folder again.
    fireEvent.click(screen.getByRole('button', { name: 'Open folder sub' }));
    await settle();
    await act(async () => release());
    await settle();
    expect(pileNames()).toEqual([expect.stringContaining('inner.jpg')]);
  });
});

describe('renaming and deleting on disk', () => {
  it('renaming a sorted stack of another folder brings it back into its group from a scan of that folder', async () => {
    disk.set('/shoot/b', [onDisk('/shoot/b', ['here.jpg'])]);
    disk.set('/shoot/a', [onDisk('/shoot/a', ['x1.jpg', 'x2.jpg'])]);
    const away = sortedEntry('/shoot/a', ['x1.jpg', 'x2.jpg'], 'Main');
    await show({ sorter_raw_media: '/shoot/b', sorter_current_path: '/shoot/b', sorter_global_sorted: JSON.stringify([away]) });
    native.renameAsset.mockImplementationOnce(async () => {
      disk.set('/shoot/a', [onDisk('/shoot/a', ['kitchen 1.jpg', 'kitchen 2.jpg'])]);
    });
    fireEvent.click(within(sortedPanel()).getByRole('button', { name: 'Rename x1.jpg' }));
    const dialog = screen.getByRole('dialog', { name: 'Rename Asset' });
    const [first, second] = within(dialog).getAllByRole('textbox');
    fireEvent.change(first, { target: { value: 'kitchen 1' } });
    fireEvent.change(second, { target: { value: 'kitchen 2' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await settle();
    expect(native.renameAsset).toHaveBeenCalledWith(away, ['kitchen 1', 'kitchen 2']);
    expect(native.scanDirectory).toHaveBeenCalledWith('/shoot/a');
    expect(storedSorted().map((s) => [s.name, s.room_label, s.all_exposures])).toEqual([
      ['kitchen 1.jpg', 'Main', ['/shoot/a/kitchen 1.jpg', '/shoot/a/kitchen 2.jpg']],
    ]);
    expect(pileNames()).toEqual([expect.stringContaining('here.jpg')]);
  });

  it('renaming a video to its current name sends nothing', async () => {
    disk.set('/shoot', [onDisk('/shoot', ['clip.mp4'], { asset_type: 'Video' })]);
    await show({ sorter_raw_media: '/shoot', sorter_current_path: '/shoot' });
    fireEvent.click(screen.getByRole('button', { name: 'Rename clip.mp4' }));
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Rename Asset' })).getByRole('button', { name: 'Save' }));
    await settle();
    expect(native.renameAsset).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog', { name: 'Rename Asset' })).toBeNull();
  });

  it('a bracket rename with an empty field alerts and sends nothing', async () => {
    disk.set('/shoot', [onDisk('/shoot', ['a.jpg', 'b.jpg'])]);
    await show({ sorter_raw_media: '/shoot', sorter_current_path: '/shoot' });
    fireEvent.click(screen.getByRole('button', { name: 'Rename a.jpg' }));
    const dialog = screen.getByRole('dialog', { name: 'Rename Asset' });
    fireEvent.change(within(dialog).getAllByRole('textbox')[1], { target: { value: '  ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await settle();
    expect(window.alert).toHaveBeenCalledWith('Names cannot be empty.');
    expect(native.renameAsset).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: 'Rename Asset' })).toBeTruthy();
  });

  it('renaming a folder moves the paths of the sorted stacks inside it; deleting it drops them', async () => {
    disk.set('/shoot', [onDisk('/shoot', ['Drone'], { asset_type: 'Folder' })]);
    const inside = sortedEntry('/shoot/Drone', ['d1.jpg'], 'Aerials');
    const outside = sortedEntry('/shoot/Dronefly', ['d2.jpg'], 'Main');
    await show({ sorter_raw_media: '/shoot', sorter_current_path: '/shoot', sorter_global_sorted: JSON.stringify([inside, outside]) });

    native.renameAsset.mockImplementationOnce(async () => {
      disk.set('/shoot', [onDisk('/shoot', ['Aerial'], { asset_type: 'Folder' })]);
    });
    fireEvent.click(screen.getByRole('button', { name: 'Rename Drone' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'New name' }), { target: { value: 'Aerial' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'New name' }), { key: 'Enter' });
    await settle();
    expect(storedSorted().map((s) => [s.primary_path, s.all_exposures])).toEqual([
      ['/shoot/Aerial/d1.jpg', ['/shoot/Aerial/d1.jpg']],
      ['/shoot/Dronefly/d2.jpg', ['/shoot/Dronefly/d2.jpg']],
    ]);

    native.answers.asked.push(true);
    fireEvent.click(screen.getByRole('button', { name: 'Delete Aerial' }));
    await settle();
    expect(native.askWarning).toHaveBeenCalledWith(
      'Are you sure you want to permanently delete "Aerial" from your device? This action cannot be undone.',
      'Confirm Deletion',
    );
    expect(native.deleteAsset).toHaveBeenCalledWith(expect.objectContaining({ primary_path: '/shoot/Aerial', asset_type: 'Folder' }));
    expect(storedSorted().map((s) => s.primary_path)).toEqual(['/shoot/Dronefly/d2.jpg']);
  });

  it('a failed delete alerts with the native text and keeps the stack', async () => {
    disk.set('/shoot', [onDisk('/shoot', ['clip.mp4'], { asset_type: 'Video' })]);
    await show({ sorter_raw_media: '/shoot', sorter_current_path: '/shoot' });
    native.answers.asked.push(true);
    native.deleteAsset.mockRejectedValueOnce("Failed to delete '/shoot/clip.mp4': Is a directory (os error 21)");
    fireEvent.click(screen.getByRole('button', { name: 'Delete clip.mp4' }));
    await settle();
    expect(window.alert).toHaveBeenCalledWith("Delete failed: Failed to delete '/shoot/clip.mp4': Is a directory (os error 21)");
    expect(pileNames()).toEqual([expect.stringContaining('clip.mp4')]);
  });
});
