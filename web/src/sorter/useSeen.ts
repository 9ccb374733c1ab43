// Whether an element has come near the visible part of the page once; the
// pile's thumbnails load only then. One observer serves every tile.
import { type RefObject, useEffect, useState } from 'react';

type Wake = () => void;
let observer: IntersectionObserver | null = null;
const waiting = new Map<Element, Wake>();

function shared(): IntersectionObserver {
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        waiting.get(entry.target)?.();
        waiting.delete(entry.target);
        observer?.unobserve(entry.target);
      }
    },
    { rootMargin: '300px' },
  );
  return observer;
}

export function useSeen(ref: RefObject<Element | null>, enabled: boolean): boolean {
  const [seen, setSeen] = useState(!enabled || typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    const element = ref.current;
    if (seen || !element) return undefined;
    waiting.set(element, () => setSeen(true));
    shared().observe(element);
    return () => {
      waiting.delete(element);
      observer?.unobserve(element);
    };
  }, [ref, seen]);
  return seen;
}
