// Stepping of the previewer: through the sequence of stacks, through the
// exposures of a bracket, and the zoom in its fixed steps.

export type StepDirection = 'next' | 'prev';

/** Neighbouring index of a sequence of `length`, wrapping at both ends. */
export function wrapStep(index: number, length: number, direction: StepDirection): number {
  if (length <= 0) return 0;
  const delta = direction === 'next' ? 1 : -1;
  return (((index + delta) % length) + length) % length;
}

interface ExposureStack {
  primary_path: string;
  all_exposures: readonly string[];
}

/** The file shown for a stack at an exposure index (the primary path when out of range). */
export function shownExposure(stack: ExposureStack, index: number): string {
  return stack.all_exposures[index] ?? stack.primary_path;
}

export const ZOOM_MIN = 1;
export const ZOOM_MAX = 5;
export const ZOOM_STEP = 0.5;

export function zoomIn(zoom: number): number {
  return Math.min(zoom + ZOOM_STEP, ZOOM_MAX);
}

export function zoomOut(zoom: number): number {
  return Math.max(zoom - ZOOM_STEP, ZOOM_MIN);
}

/** The name without its last extension ("DSC0001.ARW" → "DSC0001"). */
export function nameWithoutExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot >= 0 ? name.slice(0, dot) : name;
}
