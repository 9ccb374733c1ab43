// How many of a long list to draw: a first screenful at once, then more on
// each animation frame, so hundreds of cards never hold the page in one task.
import { useEffect, useState } from 'react';

export const CARDS_PER_FRAME = 60;

/** At least `step` and growing towards `total` by `step` per frame; starts over when `restartKey` changes. */
export function useProgressiveCount(total: number, restartKey: unknown, step = CARDS_PER_FRAME): number {
  const [state, setState] = useState({ key: restartKey, count: step });
  if (state.key !== restartKey) setState({ key: restartKey, count: step });
  const count = Math.min(total, state.key === restartKey ? state.count : step);
  useEffect(() => {
    if (count >= total) return undefined;
    const frame = requestAnimationFrame(() => setState((s) => ({ ...s, count: s.count + step })));
    return () => cancelAnimationFrame(frame);
  }, [count, total, step]);
  return count;
}
