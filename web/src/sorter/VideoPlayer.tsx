// The previewer's video player: the stream of the local video server with a
// control bar shown while hovered.
import { Pause, Play } from 'lucide-react';
import { type RefObject, useState } from 'react';
import { formatTimecode } from './timecode';

export interface VideoTimes {
  duration: number;
  currentTime: number;
}

export interface VideoPlayerProps {
  src: string;
  videoRef: RefObject<HTMLVideoElement | null>;
  times: VideoTimes;
  onDuration: (seconds: number) => void;
  onTime: (seconds: number) => void;
}

/** Plays or pauses the video. */
export function togglePlay(video: HTMLVideoElement | null): void {
  if (!video) return;
  if (video.paused) void video.play().catch((error: unknown) => console.error('Video play failed:', error));
  else video.pause();
}

export function VideoPlayer({ src, videoRef, times, onDuration, onTime }: VideoPlayerProps) {
  const [playing, setPlaying] = useState(true);
  const [controlsVisible, setControlsVisible] = useState(true);
  const { duration, currentTime } = times;
  return (
    <div
      style={{ position: 'relative', width: '100%', height: '100%', display: 'flex', alignItems: 'center', justifyContent: 'center' }}
      onMouseEnter={() => setControlsVisible(true)}
      onMouseLeave={() => setControlsVisible(false)}
    >
      <video
        ref={videoRef}
        src={src}
        autoPlay
        playsInline
        aria-label="Video preview"
        onLoadedMetadata={(event) => onDuration(event.currentTarget.duration)}
        onTimeUpdate={(event) => onTime(event.currentTarget.currentTime)}
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onClick={(event) => togglePlay(event.currentTarget)}
        style={{ maxWidth: '100%', maxHeight: '100%', cursor: 'pointer' }}
      />
      <div
        data-testid="video-controls"
        style={{
          position: 'absolute',
          left: 16,
          right: 16,
          bottom: 16,
          display: 'flex',
          alignItems: 'center',
          gap: 12,
          padding: '8px 12px',
          borderRadius: 10,
          background: 'rgba(0, 0, 0, 0.65)',
          color: '#fff',
          opacity: controlsVisible ? 1 : 0,
          transition: 'opacity 0.2s',
          pointerEvents: controlsVisible ? 'auto' : 'none',
        }}
      >
        <button
          type="button"
          title={playing ? 'Pause' : 'Play'}
          onClick={() => togglePlay(videoRef.current)}
          style={{ background: 'none', border: 'none', color: '#fff', cursor: 'pointer', display: 'flex' }}
        >
          {playing ? <Pause size={18} /> : <Play size={18} />}
        </button>
        <span style={{ fontVariantNumeric: 'tabular-nums', fontSize: 13 }}>
          {formatTimecode(currentTime)} / {formatTimecode(duration)}
        </span>
        <input
          type="range"
          aria-label="Seek"
          min={0}
          max={duration > 0 ? duration : 100}
          step={0.01}
          value={currentTime}
          onChange={(event) => {
            const to = Number(event.currentTarget.value);
            if (videoRef.current) videoRef.current.currentTime = to;
            onTime(to);
          }}
          style={{ flex: 1 }}
        />
      </div>
    </div>
  );
}
