// The previewed video's times and its trim: the in and out points marked
// while playing, and the trim request.
import { useEffect, useState } from 'react';
import { trimVideo } from './previewNative';

export interface VideoTrim {
  duration: number;
  currentTime: number;
  inPoint: number;
  outPoint: number;
  trimOpen: boolean;
  trimming: boolean;
  setTrimOpen: (open: boolean) => void;
  /** The video's metadata arrived: the out point starts at its end. */
  loaded: (duration: number) => void;
  setCurrentTime: (seconds: number) => void;
  markIn: () => void;
  markOut: () => void;
  trim: () => Promise<void>;
}

/** `onTrimmed` runs after a trim succeeded; a refusal is shown in the "Trim failed: " alert. */
export function useVideoTrim(inputPath: string, stackId: string, onTrimmed: () => void): VideoTrim {
  const [duration, setDuration] = useState(0);
  const [currentTime, setCurrentTime] = useState(0);
  const [inPoint, setInPoint] = useState(0);
  const [outPoint, setOutPoint] = useState(0);
  const [trimOpen, setTrimOpen] = useState(false);
  const [trimming, setTrimming] = useState(false);

  // Another stack starts with the panel closed and no marks.
  useEffect(() => {
    setTrimOpen(false);
    setDuration(0);
    setInPoint(0);
    setOutPoint(0);
    setCurrentTime(0);
  }, [stackId]);

  const trim = async () => {
    if (!(inPoint < outPoint)) {
      window.alert('Invalid Trim: Out point must be after In point.');
      return;
    }
    setTrimming(true);
    try {
      await trimVideo(inputPath, inPoint, outPoint);
      onTrimmed();
    } catch (error) {
      console.error(error);
      window.alert(`Trim failed: ${String(error)}`);
    } finally {
      setTrimming(false);
    }
  };

  return {
    duration,
    currentTime,
    inPoint,
    outPoint,
    trimOpen,
    trimming,
    setTrimOpen,
    loaded: (seconds) => {
      setDuration(seconds);
      setOutPoint(seconds);
    },
    setCurrentTime,
    markIn: () => setInPoint(currentTime),
    markOut: () => setOutPoint(currentTime),
    trim,
  };
}
