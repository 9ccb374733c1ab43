import { describe, expect, it } from 'vitest';
import { type SectionKey, INITIAL_OPEN_SECTIONS, openSectionsForSearch, sectionMatches, sectionsForLayout } from './search';

const shown = (search: string, isMobile: boolean) =>
  sectionsForLayout(isMobile).filter((key) => sectionMatches(key, search));
const opened = (search: string) =>
  (Object.entries(openSectionsForSearch(search)) as Array<[SectionKey, boolean]>).filter(([, open]) => open).map(([key]) => key);

describe('settings search', () => {
  it.each<{ search: string; mobile: boolean; sections: SectionKey[] }>([
    { search: 'dark', mobile: false, sections: ['general', 'appearance'] },
    { search: 'dark', mobile: true, sections: ['general'] },
    { search: 'Mbps', mobile: false, sections: ['upload'] },
    { search: 'dark ', mobile: false, sections: ['general', 'appearance'] },
    { search: 'dark  ', mobile: false, sections: [] },
    { search: 'matterport', mobile: true, sections: ['calendar'] },
    { search: 'auto-check', mobile: false, sections: ['appInfo'] },
    { search: 'xyz', mobile: false, sections: [] },
    { search: '   ', mobile: false, sections: ['general', 'appearance', 'calendar', 'folders', 'upload', 'appInfo'] },
    { search: '', mobile: true, sections: ['general', 'calendar', 'folders', 'upload', 'appInfo'] },
  ])('"$search" on mobile $mobile shows $sections', ({ search, mobile, sections }) => {
    expect(shown(search, mobile)).toEqual(sections);
  });

  it.each([
    ['Mbps', ['upload']],
    ['dark', ['general', 'appearance']],
    ['', ['appInfo']],
    ['  ', ['appInfo']],
  ])('"%s" opens %j', (search, sections) => {
    expect(opened(search)).toEqual(sections);
  });

  it('returns a fresh initial state each time', () => {
    const open = openSectionsForSearch('');
    open.general = true;
    expect(INITIAL_OPEN_SECTIONS.general).toBe(false);
  });
});
