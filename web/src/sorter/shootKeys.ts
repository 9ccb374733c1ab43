// What the sorter keeps per target shoot in local storage, and the expected
// counts it reads from the booking.
import { readShootCounts } from '../booking/bookingText';

export const CAL_SORT_ASC_KEY = 'sorter_cal_sort_asc';

export const draftKey = (date: string, shoot: string) => `sorter_draft_${date}_${shoot}`;
export const baseCountKey = (date: string, shoot: string) => `sorter_base_count_${date}_${shoot}`;
export const aerialCountKey = (date: string, shoot: string) => `sorter_aerial_count_${date}_${shoot}`;

export interface ExpectedCounts {
  images: number | null;
  aerials: number | null;
}

/** The counts a booking lists; a count of 0 is no count. */
export function expectedCounts(description: string | null | undefined): ExpectedCounts {
  const { photos, aerials } = readShootCounts(description);
  return { images: photos ? photos : null, aerials: aerials ? aerials : null };
}

/** A stored count: a whole number above 0, else none. */
export function storedCount(text: string | null): number | null {
  if (text === null || !/^\d+$/.test(text)) return null;
  const count = Number(text);
  return count > 0 ? count : null;
}
