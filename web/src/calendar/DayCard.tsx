// One day of the period: its header, its shoots and the cards still leaving it.
import type { CSSProperties, ReactNode } from 'react';
import { CalendarOff } from 'lucide-react';
import type { CalendarEventSummary } from '../booking/bookingText';
import type { Theme } from '../theme/theme';
import { CALENDAR_ANIMATION_MS } from './cardDiff';
import { MONTH_SHORT_NAMES, WEEKDAY_NAMES } from './period';
import type { SafetyCache } from './safety';
import { ShootCard } from './ShootCard';
import type { CardAnimations } from './useCardAnimations';

export interface DayCardProps {
  date: Date;
  dateKey: string;
  isToday: boolean;
  shoots: readonly CalendarEventSummary[];
  theme: Theme;
  isMobile: boolean;
  isOfflineMode: boolean;
  safety: SafetyCache;
  animations: CardAnimations;
  onSelect(event: CalendarEventSummary): void;
  onOpenNotes(event: CalendarEventSummary): void;
  onSafetyInfo(): void;
}

const m = CALENDAR_ANIMATION_MS;

/** The grid wrapper that opens and closes around a card. */
function Wrapper({ style, children, onEnd }: { style: CSSProperties; children: ReactNode; onEnd?(name: string): void }) {
  return (
    <div
      style={{ display: 'grid', gridTemplateRows: '1fr', ...style }}
      onAnimationEnd={onEnd ? (e) => onEnd(e.animationName) : undefined}
    >
      <div style={{ overflow: 'hidden', minHeight: 0 }}>{children}</div>
    </div>
  );
}

export function DayCard(props: DayCardProps) {
  const { date, dateKey, isToday, shoots, theme, animations } = props;
  const leaving = animations.leavingOn(dateKey);
  const card = (event: CalendarEventSummary, phase: ReturnType<CardAnimations['phase']>, isLeaving: boolean) => (
    <ShootCard
      event={event}
      theme={theme}
      isMobile={props.isMobile}
      isOfflineMode={props.isOfflineMode}
      safety={props.safety[event.id]}
      phase={phase}
      leaving={isLeaving}
      onSelect={props.onSelect}
      onOpenNotes={props.onOpenNotes}
      onSafetyInfo={props.onSafetyInfo}
    />
  );
  const lastLeft = shoots.length === 0 && leaving.length > 0;
  const emptyStyle: CSSProperties = lastLeft
    ? leaving.some((l) => l.running)
      ? { animation: `calEventWrapperEnter ${m.wrapperEnter}ms ease-out ${m.emptyBoxDelay}ms both` }
      : { gridTemplateRows: '0fr' }
    : {};

  return (
    <div
      ref={animations.dayRef(dateKey)}
      className="app-card"
      data-date-key={dateKey}
      id={isToday ? 'today-card' : undefined}
      style={{
        background: theme.cardBg,
        borderRadius: theme.radiusMd,
        border: `1px solid ${theme.borderColor}`,
        boxShadow: theme.shadowCard,
        marginBottom: 12,
        overflow: 'hidden',
      }}
    >
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 10,
          padding: '8px 12px',
          background: isToday ? theme.accent : theme.footerBg,
          color: isToday ? 'white' : theme.text,
          borderBottom: `1px solid ${theme.borderColor}`,
        }}
      >
        <span
          style={{
            width: 32,
            height: 32,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            borderRadius: theme.radiusSm,
            fontWeight: 'bold',
            background: isToday ? 'rgba(255, 255, 255, 0.2)' : theme.cardBg,
          }}
        >
          {date.getDate()}
        </span>
        <span style={{ fontWeight: 600 }}>{WEEKDAY_NAMES[date.getDay()]}</span>
        <span style={{ opacity: 0.8 }}>{MONTH_SHORT_NAMES[date.getMonth()]}</span>
        {isToday && <span style={{ marginLeft: 'auto', fontWeight: 'bold', fontSize: '0.75rem' }}>TODAY</span>}
      </div>
      <div style={{ padding: '10px 12px 2px' }}>
        {shoots.map((event) => {
          const phase = animations.phase(event.id);
          const style: CSSProperties =
            phase === 'pending'
              ? { gridTemplateRows: '0fr' }
              : phase === 'entering'
                ? { animation: `calEventWrapperEnter ${m.wrapperEnter}ms ease-out` }
                : {};
          return (
            <Wrapper key={event.id} style={style} onEnd={(name) => animations.onAnimationEnd(event.id, name, false)}>
              {card(event, phase, false)}
            </Wrapper>
          );
        })}
        {leaving.map(({ event, running }) => (
          <Wrapper
            key={`exit-${event.id}`}
            style={running ? { animation: `calEventWrapperExit ${m.wrapperExit}ms ease-in ${m.cardExit}ms forwards` } : {}}
            onEnd={(name) => animations.onAnimationEnd(event.id, name, true)}
          >
            <div style={running ? { animation: `calEventExit ${m.cardExit}ms ease-in forwards` } : undefined}>
              {card(event, 'idle', true)}
            </div>
          </Wrapper>
        ))}
        {shoots.length === 0 && (
          <Wrapper key="empty" style={emptyStyle}>
            <div
              style={{
                border: `1px dashed ${theme.borderColor}`,
                borderRadius: theme.radiusSm,
                padding: 12,
                marginBottom: 8,
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                gap: 8,
                color: theme.tabInactive,
                fontSize: '0.85rem',
              }}
            >
              <CalendarOff size={16} />
              No shoots scheduled
            </div>
          </Wrapper>
        )}
      </div>
    </div>
  );
}
