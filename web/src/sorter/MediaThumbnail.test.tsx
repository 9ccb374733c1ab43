import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./native', () => import('./testing/nativeDouble'));

import { LIGHT_THEME } from '../theme/theme';
import { MediaThumbnail } from './MediaThumbnail';
import * as native from './testing/nativeDouble';

interface FakeVideo {
  element: HTMLVideoElement;
  duration: number;
  width: number;
}

let videos: FakeVideo[] = [];
const pause = vi.fn();
const load = vi.fn();

beforeEach(() => {
  videos = [];
  const create = document.createElement.bind(document);
  vi.spyOn(document, 'createElement').mockImplementation((tag: string, options?: ElementCreationOptions) => {
    const element = create(tag, options);
    if (tag === 'video') {
      const fake: FakeVideo = { element: element as HTMLVideoElement, duration: 10, width: 320 };
      Object.defineProperty(element, 'duration', { get: () => fake.duration });
      Object.defineProperty(element, 'videoWidth', { get: () => fake.width });
      Object.defineProperty(element, 'videoHeight', { get: () => (fake.width ? 240 : 0) });
      Object.defineProperty(element, 'pause', { value: pause });
      Object.defineProperty(element, 'load', { value: load });
      videos.push(fake);
    }
    return element;
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({ drawImage: vi.fn() } as never);
  vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/jpeg;base64,FRAME');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  native.getImagePreview.mockClear();
  pause.mockClear();
  load.mockClear();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const picture = () => screen.queryByAltText('Preview')?.getAttribute('src') ?? null;
const fire = async (video: FakeVideo, type: string) => act(async () => void video.element.dispatchEvent(new Event(type)));
const released = (video: FakeVideo) => !video.element.hasAttribute('src');

describe('video thumbnails', () => {
  it.each([
    { duration: 10, seek: 1 },
    { duration: 60, seek: 2 },
    { duration: Infinity, seek: 0 },
    { duration: NaN, seek: 0 },
  ])('a video of $duration s seeks to $seek s, draws the frame and lets the stream go', async ({ duration, seek }) => {
    render(<MediaThumbnail filePath="/s/walk through.mp4" theme={LIGHT_THEME} videoPort={4321} />);
    await act(async () => {});
    const [video] = videos;
    expect(video.element.getAttribute('src')).toBe('http://127.0.0.1:4321/stream?path=%2Fs%2Fwalk%20through.mp4');
    expect(video.element.crossOrigin).toBe('anonymous');
    video.duration = duration;
    await fire(video, 'loadeddata');
    expect(video.element.currentTime).toBe(seek);
    await fire(video, 'seeked');
    expect(picture()).toBe('data:image/jpeg;base64,FRAME');
    expect(released(video)).toBe(true);
    expect(pause).toHaveBeenCalled();
    expect(load).toHaveBeenCalled();
    expect(native.getImagePreview).not.toHaveBeenCalled();
  });

  it.each([
    { case: 'a load error', event: 'error', width: 320 },
    { case: 'a frame without size', event: 'seeked', width: 0 },
  ])('$case falls back to the still preview and releases the element', async ({ event, width }) => {
    render(<MediaThumbnail filePath="/s/clip.mov" theme={LIGHT_THEME} videoPort={4321} />);
    await act(async () => {});
    videos[0].width = width;
    await fire(videos[0], event);
    await act(async () => {});
    expect(native.getImagePreview).toHaveBeenCalledWith('/s/clip.mov', false);
    expect(picture()).toBe('data:image/jpeg;base64,AAAA');
    expect(released(videos[0])).toBe(true);
  });

  it('releases the element when the tile goes away before the frame', async () => {
    const view = render(<MediaThumbnail filePath="/s/clip.mp4" theme={LIGHT_THEME} videoPort={4321} />);
    await act(async () => {});
    view.unmount();
    expect(released(videos[0])).toBe(true);
    expect(pause).toHaveBeenCalled();
  });

  it('runs at most four frame grabs at once', async () => {
    const names = ['a', 'b', 'c', 'd', 'e', 'f'].map((n) => `/s/${n}.mp4`);
    render(<>{names.map((n) => <MediaThumbnail key={n} filePath={n} theme={LIGHT_THEME} videoPort={4321} />)}</>);
    await act(async () => {});
    expect(videos).toHaveLength(4);
    await fire(videos[0], 'loadeddata');
    await fire(videos[0], 'seeked');
    await act(async () => {});
    expect(videos).toHaveLength(5);
  });

  it('shows a still preview of a video while the port is unknown', async () => {
    render(<MediaThumbnail filePath="/s/clip.mp4" theme={LIGHT_THEME} videoPort={null} />);
    await act(async () => {});
    expect(videos).toHaveLength(0);
    expect(native.getImagePreview).toHaveBeenCalledWith('/s/clip.mp4', false);
  });
});

describe('still thumbnails', () => {
  it('drops a preview that arrives after the path changed', async () => {
    let answer: (url: string) => void = () => {};
    native.getImagePreview.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const view = render(<MediaThumbnail filePath="/s/old.jpg" theme={LIGHT_THEME} />);
    await act(async () => {});
    native.getImagePreview.mockResolvedValueOnce('data:image/jpeg;base64,NEW');
    view.rerender(<MediaThumbnail filePath="/s/new.jpg" theme={LIGHT_THEME} />);
    await act(async () => {});
    await act(async () => answer('data:image/jpeg;base64,OLD'));
    expect(picture()).toBe('data:image/jpeg;base64,NEW');
  });

  it('shows the warning tile and logs the failure', async () => {
    native.getImagePreview.mockRejectedValueOnce('Could not render RAW file');
    render(<MediaThumbnail filePath="/s/broken.ARW" theme={LIGHT_THEME} highRes />);
    await act(async () => {});
    expect(screen.getByText('⚠️')).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith('Thumbnail error:', 'Could not render RAW file');
    expect(native.getImagePreview).toHaveBeenCalledWith('/s/broken.ARW', true);
  });
});
