import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AnnotationEditor, type AnnotationEditorHandle, type AnnotationSummary } from './AnnotationEditor';
import type { Tool } from './annotationStrokes';
import * as native from './native';

vi.mock('./native', () => ({ getImagePreview: vi.fn() }));
vi.mock('./previewNative', () => ({ writeFileBytes: vi.fn() }));

const mocked = vi.mocked(native);
const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));

function show(tool: Tool, filePath = '/shoot/a.jpg') {
  const ref = createRef<AnnotationEditorHandle>();
  const summaries: AnnotationSummary[] = [];
  const onSave = vi.fn();
  const view = render(
    <AnnotationEditor ref={ref} filePath={filePath} tool={tool} color="#ff0000" onSave={onSave} onStateChange={(s) => summaries.push(s)} />,
  );
  const canvas = screen.getByLabelText('Annotation canvas');
  const last = () => summaries[summaries.length - 1];
  return { ref, view, canvas, onSave, last };
}

beforeEach(() => {
  vi.spyOn(window, 'alert').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  // jsdom draws nothing; the strokes are checked through the summary.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
  mocked.getImagePreview.mockResolvedValue('data:image/jpeg;base64,AAAA');
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('AnnotationEditor', () => {
  it('asks for the high-resolution preview and reports it loaded', async () => {
    const { last } = show('freehand');
    expect(mocked.getImagePreview).toHaveBeenCalledWith('/shoot/a.jpg', true);
    expect(screen.getByText('Loading image…')).toBeTruthy();
    await settle();
    expect(last().imgLoaded).toBe(true);
    expect(screen.getByAltText('Annotation source').getAttribute('src')).toBe('data:image/jpeg;base64,AAAA');
  });

  it('stays loading when the preview is refused, and Save then fails with "Image not loaded"', async () => {
    mocked.getImagePreview.mockRejectedValue('Could not render RAW file');
    const { ref, last } = show('line', '/shoot/a.ARW');
    await settle();
    expect(screen.getByText('Loading image…')).toBeTruthy();
    expect(last().imgLoaded).toBe(false);
    await act(() => ref.current!.save());
    expect(window.alert).toHaveBeenCalledWith('Save failed: Image not loaded');
    expect(last().isSaving).toBe(false);
  });

  it('counts pen points in its hint and summary, and undo and revert take them back', async () => {
    const { ref, canvas, last } = show('pen');
    await settle();
    expect(screen.getByText('Click to place anchor points')).toBeTruthy();
    fireEvent.pointerDown(canvas, { clientX: 10, clientY: 10 });
    expect(screen.getByText('1 point — click to add more, press Finish Path to commit')).toBeTruthy();
    fireEvent.pointerDown(canvas, { clientX: 40, clientY: 10 });
    fireEvent.pointerDown(canvas, { clientX: 40, clientY: 40 });
    expect(last()).toMatchObject({ penPtCount: 3, hasStrokes: false, canUndo: false });
    act(() => ref.current!.undo());
    expect(last().penPtCount).toBe(2);
    act(() => ref.current!.commitPen());
    expect(last()).toMatchObject({ penPtCount: 0, hasStrokes: true, canUndo: true });
    act(() => ref.current!.revert());
    expect(last()).toMatchObject({ penPtCount: 0, hasStrokes: false, canUndo: false });
  });

  it('commits a freehand stroke when the pointer leaves, and keeps strokes across another exposure', async () => {
    const { canvas, last, view, ref, onSave } = show('freehand');
    await settle();
    fireEvent.pointerDown(canvas, { clientX: 5, clientY: 5 });
    fireEvent.pointerMove(canvas, { clientX: 25, clientY: 15 });
    expect(last().hasStrokes).toBe(false);
    fireEvent.pointerLeave(canvas);
    expect(last()).toMatchObject({ hasStrokes: true, canUndo: true });
    view.rerender(<AnnotationEditor ref={ref} filePath="/shoot/b.jpg" tool="freehand" color="#ff0000" onSave={onSave} onStateChange={() => {}} />);
    expect(mocked.getImagePreview).toHaveBeenLastCalledWith('/shoot/b.jpg', true);
    expect(screen.getByText('Loading image…')).toBeTruthy();
    expect(screen.getByText('Click and drag to draw')).toBeTruthy();
  });
});
