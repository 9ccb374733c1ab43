// Runs at most a fixed number of tasks at once; a task whose signal is
// aborted while it waits never starts (a thumbnail scrolled away).

export interface Limiter {
  run<T>(task: () => Promise<T>, signal?: AbortSignal): Promise<T>;
}

export function abortError(): Error {
  return new DOMException('The task was cancelled.', 'AbortError');
}

export function createLimiter(limit: number): Limiter {
  let running = 0;
  const waiting: Array<() => void> = [];
  const next = () => {
    running--;
    waiting.shift()?.();
  };
  return {
    run<T>(task: () => Promise<T>, signal?: AbortSignal): Promise<T> {
      return new Promise<T>((resolve, reject) => {
        const start = () => {
          signal?.removeEventListener('abort', onAbort);
          if (signal?.aborted) {
            reject(abortError());
            waiting.shift()?.();
            return;
          }
          running++;
          task().then(resolve, reject).finally(next);
        };
        const onAbort = () => {
          const index = waiting.indexOf(start);
          if (index >= 0) waiting.splice(index, 1);
          reject(abortError());
        };
        if (signal?.aborted) return reject(abortError());
        if (running < limit) return start();
        waiting.push(start);
        signal?.addEventListener('abort', onAbort, { once: true });
      });
    },
  };
}
