// The calendar search box and its dropdown of results.
import { useEffect, useRef } from 'react';
import { Calendar, MapPin, Search, X } from 'lucide-react';
import type { CalendarEventSummary } from '../booking/bookingText';
import type { Theme } from '../theme/theme';
import { onActivationKey } from './keys';
import { OVERLAY_CLASS, Z } from './modalStyles';

export interface SearchBoxProps {
  text: string;
  results: readonly CalendarEventSummary[];
  searching: boolean;
  open: boolean;
  setOpen(open: boolean): void;
  onTextChange(text: string): void;
  onSelect(event: CalendarEventSummary): void;
  theme: Theme;
}

export function SearchBox(props: SearchBoxProps) {
  const { text, results, searching, open, setOpen, theme } = props;
  const box = useRef<HTMLDivElement>(null);

  // A press outside closes the dropdown, except inside the screen's overlays.
  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      const target = e.target as Element | null;
      if (!target || box.current?.contains(target)) return;
      if (typeof target.closest === 'function' && target.closest(`.${OVERLAY_CLASS}`)) return;
      setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [setOpen]);

  const shown = open && text.trim() !== '';
  return (
    <div ref={box} style={{ position: 'relative', flex: 1, minWidth: 200 }}>
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 6,
          border: `1px solid ${theme.inputBorder}`,
          background: theme.inputBg,
          borderRadius: theme.radiusSm,
          padding: '4px 8px',
        }}
      >
        <Search size={16} color={theme.tabInactive} aria-hidden />
        <input
          type="search"
          aria-label="Search calendar"
          placeholder="Search calendar..."
          value={text}
          onFocus={() => setOpen(true)}
          onChange={(e) => {
            props.onTextChange(e.target.value);
            setOpen(true);
          }}
          style={{ flex: 1, border: 'none', outline: 'none', background: 'transparent', color: theme.text, fontSize: 14 }}
        />
        {text !== '' && (
          <button
            type="button"
            title="Clear search"
            aria-label="Clear search"
            style={{ background: 'transparent', border: 'none', padding: 0, display: 'flex', color: theme.tabInactive }}
            onClick={() => {
              props.onTextChange('');
              setOpen(false);
            }}
          >
            <X size={16} />
          </button>
        )}
      </div>
      {shown && (
        <div
          role="listbox"
          aria-label="Search results"
          style={{
            position: 'absolute',
            top: '100%',
            left: 0,
            right: 0,
            marginTop: 4,
            maxHeight: 300,
            overflowY: 'auto',
            zIndex: Z.dropdown,
            background: theme.cardBg,
            border: `1px solid ${theme.borderColor}`,
            borderRadius: theme.radiusSm,
            boxShadow: theme.shadowCard,
          }}
        >
          {results.length === 0 ? (
            <div style={{ padding: 12, color: theme.tabInactive, fontSize: '0.85rem' }}>
              {searching ? 'Searching calendar...' : 'No matching events found.'}
            </div>
          ) : (
            results.map((event) => (
              <div
                key={event.id}
                role="option"
                aria-selected={false}
                tabIndex={0}
                style={{ padding: '8px 12px', borderBottom: `1px solid ${theme.borderColor}`, cursor: 'pointer', color: theme.text }}
                onClick={() => props.onSelect(event)}
                onKeyDown={onActivationKey(() => props.onSelect(event))}
              >
                <div style={{ fontWeight: 'bold' }}>{event.summary}</div>
                <div style={{ display: 'flex', alignItems: 'center', gap: 4, fontSize: '0.8rem', color: theme.tabInactive }}>
                  <Calendar size={12} aria-hidden />
                  {`${event.date} @ ${event.time}`}
                </div>
                {event.location && (
                  <div style={{ display: 'flex', alignItems: 'center', gap: 4, fontSize: '0.8rem', color: theme.tabInactive }}>
                    <MapPin size={12} aria-hidden />
                    {event.location}
                  </div>
                )}
              </div>
            ))
          )}
        </div>
      )}
    </div>
  );
}
