// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const bridge = vi.hoisted(() => ({
  invoke: vi.fn(),
  convertFileSrc: (path: string) => `asset://localhost/${encodeURIComponent(path)}`,
}));
vi.mock('../bridge', () => bridge);

import { MediaLightbox } from './MediaLightbox';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  bridge.invoke.mockReset();
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const siblings = [
  { file: { name: 'a.jpg' }, path: '/shoot/a.jpg' },
  { file: { name: 'b.CR3' }, path: '/shoot/b.CR3' },
  { file: { name: 'c.mov' }, path: '/shoot/c mov/c.mov' },
];

describe('MediaLightbox', () => {
  it('drops a preview answer that arrives after the item changed', async () => {
    const answers = new Map<string, ReturnType<typeof deferred<string>>>();
    bridge.invoke.mockImplementation((_cmd: string, args: { path: string }) => {
      const answer = deferred<string>();
      answers.set(args.path, answer);
      return answer.promise;
    });
    render(<MediaLightbox siblings={siblings} initialIndex={0} isSmallScreen={false} onClose={() => {}} />);
    expect(screen.getByText('Loading preview...')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    expect(screen.getByText('2 of 3')).toBeTruthy();
    await act(async () => answers.get('/shoot/b.CR3')!.resolve('data:image/jpeg;base64,BBBB'));
    await act(async () => answers.get('/shoot/a.jpg')!.resolve('data:image/jpeg;base64,AAAA'));
    expect((screen.getByRole('img') as HTMLImageElement).src).toBe('data:image/jpeg;base64,BBBB');
    expect(bridge.invoke).toHaveBeenCalledWith('get_image_preview', { path: '/shoot/a.jpg', highRes: true });
  });

  it('shows a failure, plays videos from the video server, and keys stay within the list', async () => {
    bridge.invoke.mockRejectedValue('Unsupported format');
    const onClose = vi.fn();
    const view = render(
      <MediaLightbox siblings={siblings} initialIndex={1} isSmallScreen={false} videoServerPort={4242} onClose={onClose} />,
    );
    await act(async () => {});
    expect(screen.getByText('Preview unavailable')).toBeTruthy();
    expect(screen.getByText('Unsupported format')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    expect(screen.getByText('3 of 3')).toBeTruthy();
    const video = view.container.querySelector('video')!;
    expect(video.getAttribute('src')).toBe('http://127.0.0.1:4242/stream?path=%2Fshoot%2Fc%20mov%2Fc.mov');
    fireEvent.keyDown(document.activeElement ?? window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('follows swipes on small screens: sideways past 50 px changes the item, down past 80 px closes', async () => {
    vi.useFakeTimers();
    bridge.invoke.mockResolvedValue('data:image/jpeg;base64,AAAA');
    const onClose = vi.fn();
    render(<MediaLightbox siblings={siblings} initialIndex={0} isSmallScreen onClose={onClose} />);
    const media = screen.getByTestId('lightbox-media');
    const swipe = async (dx: number, dy: number) => {
      fireEvent.touchStart(media, { touches: [{ clientX: 200, clientY: 300 }] });
      fireEvent.touchMove(media, { touches: [{ clientX: 200 + dx, clientY: 300 + dy }] });
      fireEvent.touchEnd(media, { touches: [] });
      await act(async () => vi.advanceTimersByTime(600));
    };
    await swipe(-50, 0);
    expect(screen.getByText('1 of 3')).toBeTruthy();
    await swipe(-51, 0);
    expect(screen.getByText('2 of 3')).toBeTruthy();
    await swipe(60, 0);
    expect(screen.getByText('1 of 3')).toBeTruthy();
    await swipe(0, 80);
    expect(onClose).not.toHaveBeenCalled();
    await swipe(0, 81);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
