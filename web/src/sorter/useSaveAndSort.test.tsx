import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AssetItem } from './assetItem';

const bridge = vi.hoisted(() => ({ invoke: vi.fn(), joinPath: vi.fn(), listFolder: vi.fn() }));
vi.mock('./native', () => bridge);

import { type CommitWorkspace, type SaveAndSortInput, useSaveAndSort } from './useSaveAndSort';

const stack = (id: string, room_label: string, files: string[]): AssetItem => ({
  id,
  room_label,
  all_exposures: files.map((f) => `/raw/${f}`),
  primary_path: `/raw/${files[0]}`,
  timestamp: 0,
  asset_type: 'Bracket',
  name: id,
});
const MAIN = Array.from({ length: 20 }, (_, i) => stack(`m${i}`, 'Main', [`m${i}.jpg`]));
const EXTRAS = stack('x', 'Extras', ['x1.jpg', 'x2.jpg']);

let hasFiles: boolean;
let commit: () => Promise<null>;
let workspace: { [K in keyof CommitWorkspace]: ReturnType<typeof vi.fn> };

beforeEach(() => {
  vi.useFakeTimers();
  for (const fn of Object.values(bridge)) fn.mockReset();
  hasFiles = false;
  commit = async () => null;
  bridge.joinPath.mockImplementation(async (...parts: string[]) => parts.join('/'));
  bridge.invoke.mockImplementation(async (cmd: string) => {
    if (cmd === 'check_directory_has_files') return hasFiles;
    if (cmd === 'commit_sorted_stacks') return commit();
    return null;
  });
  workspace = {
    setCommitting: vi.fn(),
    beginCommit: vi.fn(),
    endCommit: vi.fn(),
    hidePaths: vi.fn(),
    unhidePaths: vi.fn(),
    commitLanded: vi.fn(),
    commitFailed: vi.fn(),
  };
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function show(change: Partial<SaveAndSortInput> = {}) {
  const input: SaveAndSortInput = {
    outputBase: () => '/shoots',
    selectedDate: '3-7-25',
    selectedShoot: '1_9am_x',
    sortedStacks: [...MAIN, EXTRAS],
    expectedImages: null,
    expectedAerials: null,
    processingNotes: 'Sky',
    workspace: workspace as unknown as CommitWorkspace,
    ...change,
  };
  return renderHook(() => useSaveAndSort(input));
}
const commits = () => bridge.invoke.mock.calls.filter(([cmd]) => cmd === 'commit_sorted_stacks');

describe('the confirmation chain', () => {
  it('asks about existing media, the count and the notes in turn, then commits', async () => {
    hasFiles = true;
    const { result } = show({ expectedImages: 25, processingNotes: ' ' });
    await act(() => result.current.startCommit());
    expect(bridge.invoke).toHaveBeenCalledWith('check_directory_has_files', { path: '/shoots/3-7-25/1_9am_x' });
    expect(result.current.existingMediaOpen).toBe(true);
    act(() => result.current.continueAfterExistingMedia());
    expect(result.current).toMatchObject({ existingMediaOpen: false, countMismatchOpen: true, mainCount: 20 });
    act(() => result.current.continueAfterCountMismatch());
    expect(result.current).toMatchObject({ countMismatchOpen: false, missingNotesOpen: true });
    expect(commits()).toHaveLength(0);
    await act(async () => result.current.continueAfterMissingNotes());
    expect(commits()).toEqual([['commit_sorted_stacks', { stacks: [...MAIN, EXTRAS], outputFolder: '/shoots/3-7-25/1_9am_x' }]]);
  });

  it('goes straight to the notes check with no count known, and "No, Go Back" ends the chain', async () => {
    const { result } = show({ processingNotes: '' });
    await act(() => result.current.startCommit());
    expect(result.current).toMatchObject({ existingMediaOpen: false, countMismatchOpen: false, missingNotesOpen: true });
    act(() => result.current.goBack());
    expect(result.current.missingNotesOpen).toBe(false);
    expect(commits()).toHaveLength(0);
  });

  it.each<[string, Partial<SaveAndSortInput>, string]>([
    ['no output base', { outputBase: () => null }, 'Please ensure Steps 1, 2, and 3 are complete so we know where to save the files.'],
    ['no target shoot', { selectedShoot: '' }, 'Please ensure Steps 1, 2, and 3 are complete so we know where to save the files.'],
    ['nothing sorted', { sortedStacks: [] }, 'No images have been sorted yet!'],
  ])('stops with %s', async (_name, change, alerted) => {
    const { result } = show(change);
    await act(() => result.current.startCommit());
    expect(window.alert).toHaveBeenCalledWith(alerted);
    expect(commits()).toHaveLength(0);
  });
});

describe('the commit', () => {
  it('hides the files, hands the landed stacks back, resumes the scans after 1 s and unhides after 10 s', async () => {
    const { result } = show();
    await act(() => result.current.startCommit());
    expect(workspace.beginCommit).toHaveBeenCalled();
    expect(workspace.hidePaths.mock.calls[0]?.[0]).toEqual(expect.arrayContaining(['/raw/x1.jpg', 'x1.jpg']));
    expect(workspace.commitLanded).toHaveBeenCalledWith([...MAIN, EXTRAS]);
    expect(workspace.unhidePaths).toHaveBeenCalledWith(workspace.hidePaths.mock.calls[0]?.[0], 10_000);
    expect(workspace.setCommitting.mock.calls).toEqual([[true], [false]]);
    expect(result.current.finished).toBe(true);
    expect(workspace.endCommit).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(workspace.endCommit).toHaveBeenCalledWith(true);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(result.current.finished).toBe(false);
  });

  it('after a failure keeps only what is still at its source, so a retry sends the rest', async () => {
    commit = () => Promise.reject('Not a directory (os error 20)');
    // Every "Main" file moved before the "Extras" folder failed.
    bridge.listFolder.mockResolvedValue(['x1.jpg', 'x2.jpg', 'other.jpg'].map((name) => ({ name, isDirectory: false })));
    const { result } = show();
    await act(() => result.current.startCommit());
    expect(window.alert).toHaveBeenCalledWith('Error committing files: Not a directory (os error 20)');
    expect(bridge.listFolder).toHaveBeenCalledWith('/raw');
    const [original, kept, removed] = workspace.commitFailed.mock.calls[0] as [AssetItem[], AssetItem[], string[]];
    expect(original).toEqual([...MAIN, EXTRAS]);
    expect(kept).toEqual([EXTRAS]);
    expect(removed).toHaveLength(20);
    expect(workspace.endCommit).toHaveBeenCalledWith(false);
    expect(workspace.unhidePaths).toHaveBeenCalledWith(expect.any(Array), 0);
    expect(workspace.setCommitting.mock.calls).toEqual([[true], [false]]);
  });

  it('keeps every stack when the source cannot be listed (a pulled card)', async () => {
    commit = () => Promise.reject('No such file or directory (os error 2)');
    bridge.listFolder.mockRejectedValue('No such file or directory (os error 2)');
    const { result } = show();
    await act(() => result.current.startCommit());
    expect(workspace.commitFailed).toHaveBeenCalledWith([...MAIN, EXTRAS], [...MAIN, EXTRAS], []);
  });
});
