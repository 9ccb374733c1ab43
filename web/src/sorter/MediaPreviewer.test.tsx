import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeTheme } from '../theme/theme';
import type { AssetItem } from './assetItem';
import { MediaPreviewer, type MediaPreviewerProps } from './MediaPreviewer';
import * as native from './previewNative';

vi.mock('./MediaThumbnail', () => ({
  MediaThumbnail: ({ filePath }: { filePath: string }) => <div data-testid="thumbnail">{filePath}</div>,
}));
vi.mock('./previewNative', () => ({ trimVideo: vi.fn(), writeFileBytes: vi.fn() }));
vi.mock('./native', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./native')>()),
  getImagePreview: vi.fn(() => new Promise(() => {})),
}));

const mocked = vi.mocked(native);

function stack(id: string, overrides: Partial<AssetItem> = {}): AssetItem {
  const path = `/shoot/${id}.jpg`;
  return { id, primary_path: path, all_exposures: [path], room_label: 'Unsorted', timestamp: 1, asset_type: 'Bracket', name: `${id}.jpg`, ...overrides };
}

const noNotes = {
  processingNotes: '',
  editNotes: vi.fn(),
  hasDraft: false,
  checkingNotes: false,
  savingNotes: false,
  notesSaved: false,
  notesCopied: false,
  copyNotes: vi.fn(),
  saveNotesToCalendar: vi.fn(),
};

type Shown = Omit<MediaPreviewerProps, 'exposureIndex' | 'setExposureIndex'> & { firstExposure?: number };

// The workspace keeps the exposure index; here a state stands in for it.
function Host({ firstExposure = 0, ...props }: Shown) {
  const [exposureIndex, setExposureIndex] = useState(firstExposure);
  return <MediaPreviewer {...props} exposureIndex={exposureIndex} setExposureIndex={setExposureIndex} />;
}

function show(overrides: Partial<Shown> = {}) {
  const first = overrides.stack ?? stack('a');
  const props: Shown = {
    theme: makeTheme(true),
    isMobile: false,
    stack: first,
    sequence: [first],
    setPreviewStack: vi.fn(),
    busy: false,
    renameOpen: false,
    videoPort: 4321,
    moveStack: vi.fn(),
    openRenameModal: vi.fn(),
    requestDelete: vi.fn(),
    onAnnotationSaved: vi.fn(),
    onTrimmed: vi.fn(),
    ...overrides,
  };
  const view = render(<Host {...props} />);
  return { props, view };
}

const key = (k: string, target: Element | Window = window) => fireEvent.keyDown(target, { key: k });
const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));

beforeEach(() => {
  vi.spyOn(window, 'alert').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('stepping', () => {
  const extras = ['a', 'b', 'c', 'd'].map((id) => stack(id, { room_label: 'Extras' }));

  it.each([
    [3, 'ArrowRight', 'a', '4 / 4'],
    [0, 'ArrowLeft', 'd', '1 / 4'],
    [1, 'ArrowRight', 'c', '2 / 4'],
  ])('from index %i, %s previews %s (position read %s)', (index, k, expected, position) => {
    const { props } = show({ stack: extras[index], sequence: extras });
    expect(screen.getByTestId('preview-position').textContent).toBe(position);
    key(k);
    expect(props.setPreviewStack).toHaveBeenCalledWith(extras.find((s) => s.id === expected));
  });

  it.each([
    ['busy', { busy: true }],
    ['the rename dialog is open', { renameOpen: true }],
  ])('ignores the keys while %s', (_, overrides) => {
    const { props } = show({ stack: extras[0], sequence: extras, ...overrides });
    key('ArrowRight');
    key('Escape');
    expect(props.setPreviewStack).not.toHaveBeenCalled();
  });

  it('steps a five-exposure bracket opened on 5/5 round to 1/5', () => {
    const exposures = [1, 2, 3, 4, 5].map((n) => `/shoot/k_${n}.jpg`);
    show({ stack: stack('k', { all_exposures: exposures, primary_path: exposures[2] }), firstExposure: 4 });
    expect(screen.getByTestId('exposure-position').textContent).toBe('5/5');
    expect(screen.getByTestId('thumbnail').textContent).toBe('/shoot/k_5.jpg');
    key('ArrowDown');
    expect(screen.getByTestId('exposure-position').textContent).toBe('1/5');
    key('ArrowUp');
    fireEvent.click(screen.getByTitle('Previous Exposure (Up Arrow)'));
    expect(screen.getByTestId('exposure-position').textContent).toBe('4/5');
  });

  it('zooms in steps up to 5 and back to 1 recentred', () => {
    show();
    const picture = screen.getByTestId('zoomable-picture');
    for (let i = 0; i < 12; i += 1) key('+');
    expect(picture.style.transform).toBe('translate(0px, 0px) scale(5)');
    fireEvent.mouseDown(picture, { clientX: 100, clientY: 100 });
    fireEvent.mouseMove(picture, { clientX: 130, clientY: 90 });
    fireEvent.mouseUp(picture);
    expect(picture.style.transform).toBe('translate(30px, -10px) scale(5)');
    for (let i = 0; i < 3; i += 1) key('-');
    expect(picture.style.transform).toBe('translate(30px, -10px) scale(3.5)');
    for (let i = 0; i < 6; i += 1) key('_');
    expect(picture.style.transform).toBe('translate(0px, 0px) scale(1)');
  });

  it('leaves keys typed in the notes field alone', () => {
    const extrasSequence = extras;
    const { props } = show({ stack: extras[0], sequence: extrasSequence, selectedShoot: '1_9am_x', notes: noNotes });
    fireEvent.click(screen.getByTitle('Toggle Notes'));
    const field = screen.getByLabelText('Processing notes');
    field.focus();
    key('+', field);
    key('ArrowRight', field);
    key('Escape', field);
    expect(screen.getByTestId('zoomable-picture').style.transform).toContain('scale(1)');
    expect(props.setPreviewStack).not.toHaveBeenCalled();
    key('Escape', document.body);
  });

  it('closes on Escape', () => {
    const { props } = show();
    key('Escape');
    expect(props.setPreviewStack).toHaveBeenCalledWith(null);
  });
});

describe('videos', () => {
  it.each([
    ['clip.MKV', false],
    ['clip.mov', true],
  ])('%s plays inline: %s', (name, plays) => {
    show({ stack: stack('v', { asset_type: 'Video', name, primary_path: `/shoot/${name}`, all_exposures: [`/shoot/${name}`] }) });
    expect(screen.queryByText('Format not natively supported.') === null).toBe(plays);
    expect(screen.queryByText('Trim Video') !== null).toBe(plays);
    const video = document.querySelector('video');
    expect(video?.getAttribute('src') ?? null).toBe(plays ? `http://127.0.0.1:4321/stream?path=${encodeURIComponent(`/shoot/${name}`)}` : null);
    expect(screen.getAllByRole('button', { pressed: false }).map((b) => b.textContent)).toEqual(['Extras', 'Videos', 'Aerial Videos', 'Reference']);
  });

  function trimSetUp() {
    const clip = stack('v', { asset_type: 'Video', name: 'clip.mp4', primary_path: '/shoot/clip.mp4', all_exposures: ['/shoot/clip.mp4'] });
    const shown = show({ stack: clip });
    const video = document.querySelector('video')!;
    Object.defineProperty(video, 'duration', { configurable: true, value: 12.5 });
    fireEvent.loadedMetadata(video);
    fireEvent.click(screen.getByText('Trim Video'));
    const at = (t: number) => {
      Object.defineProperty(video, 'currentTime', { configurable: true, writable: true, value: t });
      fireEvent.timeUpdate(video);
    };
    return { ...shown, at };
  }

  it('marks in and out points and refuses a trim whose out point is not after its in point', () => {
    const { at } = trimSetUp();
    expect(screen.getByTestId('trim-out').textContent).toBe('00:12.5');
    at(4.25);
    fireEvent.click(screen.getByText('[ Set In'));
    at(2);
    fireEvent.click(screen.getByText('Set Out ]'));
    expect(screen.getByTestId('trim-in').textContent).toBe('00:04.2');
    expect((screen.getByText('Trim & Save') as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows a refused trim in the "Trim failed: " alert and stays open', async () => {
    mocked.trimVideo.mockRejectedValue('Video trimming is restricted on iOS.');
    const { at, props } = trimSetUp();
    at(1);
    fireEvent.click(screen.getByText('[ Set In'));
    at(3);
    fireEvent.click(screen.getByText('Set Out ]'));
    expect(screen.getByText('Keeps 00:02.0')).toBeTruthy();
    fireEvent.click(screen.getByText('Trim & Save'));
    expect(screen.getByText('Processing...')).toBeTruthy();
    await settle();
    expect(mocked.trimVideo).toHaveBeenCalledWith('/shoot/clip.mp4', 1, 3);
    expect(window.alert).toHaveBeenCalledWith('Trim failed: Video trimming is restricted on iOS.');
    expect(props.setPreviewStack).not.toHaveBeenCalled();
    expect(props.onTrimmed).not.toHaveBeenCalled();
    expect(screen.getByText('Trim & Save')).toBeTruthy();
  });

  it('rescans and closes after a trim that succeeds', async () => {
    mocked.trimVideo.mockResolvedValue(null);
    const { at, props } = trimSetUp();
    at(2);
    fireEvent.click(screen.getByText('[ Set In'));
    fireEvent.click(screen.getByText('Trim & Save'));
    await settle();
    expect(mocked.trimVideo).toHaveBeenCalledWith('/shoot/clip.mp4', 2, 12.5);
    expect(props.onTrimmed).toHaveBeenCalled();
    expect(props.setPreviewStack).toHaveBeenCalledWith(null);
  });
});

describe('actions', () => {
  it('offers the image groups, and a second click on its own group returns the stack to Unsorted', () => {
    const { props } = show({ stack: stack('a', { room_label: 'Main' }) });
    const groups = screen.getByRole('group', { name: 'Move to group' });
    expect([...groups.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Main', 'Extras', 'Aerials', 'Sun Cover', 'Reference']);
    fireEvent.click(screen.getByRole('button', { name: 'Main', pressed: true }));
    fireEvent.click(screen.getByRole('button', { name: 'Reference' }));
    expect(vi.mocked(props.moveStack).mock.calls).toEqual([
      ['a', 'Unsorted'],
      ['a', 'Reference'],
    ]);
    expect(screen.queryByText('Delete')).toBeNull();
  });

  it('copies the name without its extension', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    show({ stack: stack('DSC0001', { name: 'DSC0001.ARW' }) });
    fireEvent.click(screen.getByText('Copy Name (Without Extension)'));
    expect(writeText).toHaveBeenCalledWith('DSC0001');
  });

  it('switches to the annotation tools and back', () => {
    show();
    fireEvent.click(screen.getByText('Draw / Annotate'));
    expect(screen.getByRole('toolbar', { name: 'Annotation tools' })).toBeTruthy();
    expect(screen.queryByText('LOW RES PREVIEW')).toBeNull();
    expect((screen.getByText('Save') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByText('Cancel'));
    expect(screen.getByText('LOW RES PREVIEW')).toBeTruthy();
  });
});

describe('previewer notes', () => {
  const shoot = { ...noNotes, processingNotes: 'Brighten the kitchen' };
  const target = '1_9am_12_Main_AnnLee';

  it('is offered only with a target shoot', () => {
    show({ selectedShoot: '', notes: shoot });
    expect(screen.queryByTitle('Toggle Notes')).toBeNull();
    cleanup();
    show({ selectedShoot: target, notes: undefined });
    expect(screen.queryByTitle('Toggle Notes')).toBeNull();
  });

  it('binds the field to the notes and closes with the previewer', () => {
    const editNotes = vi.fn();
    const { props } = show({ selectedShoot: target, notes: { ...shoot, editNotes, hasDraft: true } });
    fireEvent.click(screen.getByTitle('Toggle Notes'));
    const field = screen.getByLabelText('Processing notes') as HTMLTextAreaElement;
    expect(field.value).toBe('Brighten the kitchen');
    fireEvent.change(field, { target: { value: 'Brighten the kitchen more' } });
    expect(editNotes).toHaveBeenCalledWith('Brighten the kitchen more');
    expect(screen.getByText('Unsaved Draft')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Close'));
    expect(props.setPreviewStack).toHaveBeenCalledWith(null);
    expect(screen.queryByLabelText('Processing notes')).toBeNull();
  });

  it.each([
    [{ checkingNotes: true }, 'Checking calendar for existing notes...', true, ' Save'],
    [{ savingNotes: true }, 'Type your processing request here...', false, 'Saving...'],
    [{ notesSaved: true }, 'Type your processing request here...', false, ' Saved!'],
  ])('with %j shows the placeholder %s', (state, placeholder, locked, saveLabel) => {
    show({ selectedShoot: target, notes: { ...shoot, ...state } });
    fireEvent.click(screen.getByTitle('Toggle Notes'));
    const field = screen.getByLabelText('Processing notes') as HTMLTextAreaElement;
    expect(field.placeholder).toBe(placeholder);
    expect(field.disabled).toBe(locked);
    const panel = screen.getByRole('complementary', { name: 'Processing Notes' });
    expect([...panel.querySelectorAll('button')].map((b) => b.textContent)).toContain(saveLabel);
  });
});
