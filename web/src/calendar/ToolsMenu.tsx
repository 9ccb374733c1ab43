// The side menu: the choice of view, the tools and the capture-app shortcuts.
import { type CSSProperties, type ReactNode, useRef } from 'react';
import { CalendarClock, IdCard, Receipt } from 'lucide-react';
import type { CalendarView } from '../app/week';
import type { Theme } from '../theme/theme';
import { OVERLAY_CLASS, Z, stopClick } from './modalStyles';
import { useModalFocus } from '../components/useModalFocus';
import { SHEET_TRANSITION, useSwipeToClose } from './sheet';
import type { Shortcut } from './shortcuts';

export interface ToolsMenuProps {
  visible: boolean;
  onClose(): void;
  theme: Theme;
  isMobile: boolean;
  isOfflineMode: boolean;
  calendarView: CalendarView;
  onChooseView(view: CalendarView): void;
  onPriceSheet(): void;
  onManageAvailability(): void;
  onEbusinessCard(): void;
  shortcuts: readonly Shortcut[];
  onShortcut(shortcut: Shortcut): void;
}

const VIEWS: readonly CalendarView[] = ['Day', 'Week', 'Month'];

function Section({ label, theme, children }: { label: string; theme: Theme; children: ReactNode }) {
  return (
    <div style={{ marginBottom: 18 }}>
      <div
        style={{
          fontSize: '0.7rem',
          fontWeight: 'bold',
          textTransform: 'uppercase',
          letterSpacing: 0.5,
          color: theme.tabInactive,
          marginBottom: 8,
        }}
      >
        {label}
      </div>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>{children}</div>
    </div>
  );
}

export function ToolsMenu(props: ToolsMenuProps) {
  const { visible, theme, isMobile, isOfflineMode } = props;
  const swipe = useSwipeToClose({ enabled: isMobile, direction: 'left', onClose: props.onClose, closeDelayMs: 0 });
  const hidden = !visible || swipe.closing;
  const modalRoot = useRef<HTMLElement>(null);
  useModalFocus(modalRoot, { onEscape: props.onClose, active: !hidden });
  const item: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 10,
    textAlign: 'left',
    padding: '8px 10px',
    borderRadius: theme.radiusSm,
  };

  return (
    <div
      className={OVERLAY_CLASS}
      data-testid="tools-menu-overlay"
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: Z.sideMenu,
        background: 'rgba(0, 0, 0, 0.5)',
        opacity: visible ? 1 : 0,
        pointerEvents: visible ? 'auto' : 'none',
        transition: `opacity ${SHEET_TRANSITION}`,
        touchAction: 'none',
      }}
      onClick={props.onClose}
      onTouchStart={(e) => e.stopPropagation()}
      onTouchMove={(e) => e.stopPropagation()}
      onTouchEnd={(e) => e.stopPropagation()}
    >
      <nav
        ref={modalRoot}
        tabIndex={-1}
        aria-label="Tools"
        onClick={stopClick}
        {...swipe.handlers}
        style={{
          position: 'absolute',
          top: 0,
          bottom: 0,
          left: 0,
          width: 280,
          background: theme.bg,
          color: theme.text,
          boxShadow: theme.shadowCard,
          overflowY: 'auto',
          padding: isMobile
            ? 'calc(env(safe-area-inset-top) + 16px) 16px calc(env(safe-area-inset-bottom) + 16px) calc(env(safe-area-inset-left) + 16px)'
            : 16,
          transform: hidden ? 'translateX(-100%)' : `translateX(-${swipe.offset}px)`,
          transition: swipe.dragging ? 'none' : `transform ${SHEET_TRANSITION} ease`,
        }}
      >
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', marginBottom: 18 }}>
          <h2 style={{ margin: 0, fontSize: '1.2rem' }}>Quellstone</h2>
          <button type="button" aria-label="Close menu" onClick={props.onClose}>
            ×
          </button>
        </div>
        <Section label="Calendar View" theme={theme}>
          <div style={{ display: 'flex', gap: 6 }}>
            {VIEWS.map((view) => {
              const current = view === props.calendarView;
              return (
                <button
                  key={view}
                  type="button"
                  aria-pressed={current}
                  style={{
                    flex: 1,
                    ...(current ? { background: theme.accent, color: 'white', borderColor: theme.accent } : {}),
                  }}
                  onClick={() => props.onChooseView(view)}
                >
                  {view}
                </button>
              );
            })}
          </div>
        </Section>
        <Section label="Tools" theme={theme}>
          <button type="button" style={item} onClick={props.onPriceSheet}>
            <Receipt size={16} /> Price Sheet
          </button>
          <button
            type="button"
            style={{ ...item, ...(isOfflineMode ? { opacity: 0.5 } : {}) }}
            disabled={isOfflineMode}
            title={isOfflineMode ? 'Manage Availability is unavailable in offline mode' : undefined}
            onClick={props.onManageAvailability}
          >
            <CalendarClock size={16} /> Manage Availability
          </button>
          <button type="button" style={item} onClick={props.onEbusinessCard}>
            <IdCard size={16} /> E-Business Card
          </button>
        </Section>
        <Section label="Shortcuts" theme={theme}>
          {props.shortcuts.map((shortcut) => (
            <button key={shortcut.name} type="button" style={item} onClick={() => props.onShortcut(shortcut)}>
              <shortcut.icon size={16} /> {shortcut.name}
            </button>
          ))}
        </Section>
      </nav>
    </div>
  );
}
