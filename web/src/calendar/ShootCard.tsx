// One shoot on a day card: time and title, address, safety row, tags and the
// notes state with its "Do Notes" / "Missing Notes" button.
import type { CSSProperties } from 'react';
import { AlertCircle, Info, MapPin, Pencil } from 'lucide-react';
import { parsePhotogNotes, type CalendarEventSummary } from '../booking/bookingText';
import type { Theme } from '../theme/theme';
import { CALENDAR_ANIMATION_MS, childDelays } from './cardDiff';
import { safetyColor, type SafetyValue } from './safety';
import { onActivationKey } from './keys';
import { tagLook } from './tags';
import type { CardPhase } from './useCardAnimations';

export const MISSING_NOTES_COLOUR = '#d35400';
const TITLE_FADE = 'linear-gradient(to bottom, black 1.8em, transparent 2.6em)';

export interface ShootCardProps {
  event: CalendarEventSummary;
  theme: Theme;
  isMobile: boolean;
  isOfflineMode: boolean;
  /** The cache value of the event's safety tier, when there is one. */
  safety: SafetyValue | undefined;
  phase: CardPhase;
  /** An old version that stays on until it has slid out; not tappable. */
  leaving?: boolean;
  onSelect(event: CalendarEventSummary): void;
  onOpenNotes(event: CalendarEventSummary): void;
  onSafetyInfo(): void;
}

function childIn(entering: boolean, delay: number): CSSProperties {
  return entering ? { animation: `calChildIn ${CALENDAR_ANIMATION_MS.child}ms ease-out ${delay}ms both` } : {};
}

export function ShootCard(props: ShootCardProps) {
  const { event, theme, isMobile, isOfflineMode, safety, phase, leaving = false } = props;
  const notes = parsePhotogNotes(event.description);
  const needsNotes = notes.hasPhotogSection && !notes.hasNotes && !isOfflineMode;
  const partial = notes.hasPartialNotes;
  const showSafety = notes.hasPhotogSection && !notes.hasNotes && !isOfflineMode && safety !== undefined;
  const entering = phase === 'entering';
  const delays = childDelays(showSafety, event.tags.length);
  const buttonSpace = partial ? 140 : 110;
  const buttonColour = partial ? MISSING_NOTES_COLOUR : theme.accent;

  const select = () => {
    if (!leaving) props.onSelect(event);
  };

  const cardStyle: CSSProperties = {
    position: 'relative',
    borderRadius: theme.radiusSm,
    border: `1px solid ${theme.borderColor}`,
    borderLeft: `4px solid ${needsNotes ? buttonColour : theme.borderColor}`,
    padding: '10px 12px',
    marginBottom: 8,
    display: 'flex',
    flexDirection: isMobile ? 'column' : 'row',
    alignItems: isMobile ? 'stretch' : 'center',
    gap: 8,
    color: theme.text,
    ['--cal-glow' as string]: `${theme.accent}77`,
  };
  if (phase === 'pending') cardStyle.opacity = 0;
  if (entering) {
    cardStyle.animation = `calEventEnter ${CALENDAR_ANIMATION_MS.cardEnter}ms ease-out ${CALENDAR_ANIMATION_MS.cardEnterDelay}ms both`;
  }

  return (
    <div
      className="event-card"
      role="button"
      tabIndex={leaving ? -1 : 0}
      aria-label={`${event.time} ${event.summary}`}
      data-event-id={event.id}
      data-leaving={leaving ? 'true' : undefined}
      style={cardStyle}
      onClick={select}
      onKeyDown={onActivationKey(select)}
    >
      <div style={{ flex: 1, minWidth: 0, paddingRight: !isMobile && needsNotes ? buttonSpace : 0 }}>
        <div
          style={{
            maxHeight: '2.6em',
            overflow: 'hidden',
            lineHeight: 1.3,
            // The fade sits at the 2.6em edge, so a title of one line is drawn whole.
            maskImage: TITLE_FADE,
            WebkitMaskImage: TITLE_FADE,
            ...childIn(entering, delays.title),
          }}
        >
          <span
            style={{
              background: theme.accent,
              color: 'white',
              borderRadius: 10,
              padding: '1px 8px',
              fontSize: '0.75rem',
              marginRight: 6,
              fontWeight: 600,
            }}
          >
            {event.time}
          </span>
          <strong>{event.summary}</strong>
        </div>
        <div
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: 4,
            marginTop: 4,
            fontSize: '0.85rem',
            color: theme.tabInactive,
            ...childIn(entering, delays.location),
          }}
        >
          <MapPin size={14} style={{ flexShrink: 0 }} />
          <span
            style={isMobile ? { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } : undefined}
          >
            {event.location || 'No location'}
          </span>
        </div>
        {showSafety && (
          <div
            data-testid="safety-row"
            style={{ display: 'flex', alignItems: 'center', gap: 6, marginTop: 6, ...childIn(entering, delays.safety) }}
          >
            <span data-testid="safety-dot" data-tier={safety} style={safetyColor(safety, theme)} />
            <button
              type="button"
              title="What does this color mean?"
              aria-label="What does this color mean?"
              style={{ background: 'transparent', border: 'none', padding: 0, color: theme.tabInactive, display: 'flex' }}
              onClick={(e) => {
                e.stopPropagation();
                props.onSafetyInfo();
              }}
            >
              <Info size={14} />
            </button>
          </div>
        )}
        {event.tags.length > 0 && (
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: 4, marginTop: 6 }}>
            {event.tags.map((tag, index) => {
              const { colour, Icon } = tagLook(tag);
              return (
                <span
                  key={tag}
                  style={{
                    background: colour,
                    color: 'white',
                    fontWeight: 'bold',
                    fontSize: '0.7rem',
                    borderRadius: 10,
                    padding: '2px 8px',
                    display: 'inline-flex',
                    alignItems: 'center',
                    gap: 4,
                    ...childIn(entering, delays.tag(index)),
                  }}
                >
                  <Icon size={11} />
                  {tag}
                </span>
              );
            })}
          </div>
        )}
      </div>
      {needsNotes && (
        <button
          type="button"
          className="btn-action"
          style={{
            background: buttonColour,
            display: 'inline-flex',
            alignItems: 'center',
            justifyContent: 'center',
            gap: 6,
            fontWeight: 600,
            ...(isMobile
              ? {}
              : { position: 'absolute', right: 12, top: '50%', transform: 'translateY(-50%)' }),
            ...(entering
              ? { animation: `calFadeIn ${CALENDAR_ANIMATION_MS.child}ms ease-out ${delays.notesButton}ms both` }
              : {}),
          }}
          onClick={(e) => {
            e.stopPropagation();
            if (!leaving) props.onOpenNotes(event);
          }}
        >
          {partial ? <AlertCircle size={14} /> : <Pencil size={14} />}
          {partial ? 'Missing Notes' : 'Do Notes'}
        </button>
      )}
    </div>
  );
}
