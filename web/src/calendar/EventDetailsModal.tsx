// The details of the selected booking, read from its booking text, with copy,
// call, maps, the client dashboard, the company search and the notes editor.
import { type CSSProperties, type ReactNode, useRef, useState } from 'react';
import { Check, Clock, Copy, ExternalLink, MapPin, PenLine, Phone, Ruler, X } from 'lucide-react';
import { parseEventDescription, parsePhotogNotes, type CalendarEventSummary } from '../booking/bookingText';
import type { Theme } from '../theme/theme';
import { eventHtml, tappedLink } from './eventHtml';
import { clientDashboardUrl, companySearchUrl, googleMapsUrl, telUrl } from './links';
import { dragHandleStyle, fadingBackdropStyle, OVERLAY_CLASS, sheetHeaderStyle, sheetPanelStyle, stopClick, Z } from './modalStyles';
import { openUrl } from './native';
import { openPhone, PhoneText, phoneLinkStyle } from './PhoneText';
import { bottomSheetMotion, SHEET_UNMOUNT_MS, useShownAfterMount, useSwipeToClose, useTimer } from './sheet';
import { useModalFocus } from '../components/useModalFocus';

export const COPY_TICK_MS = 2000;
export const EDIT_NOTES_BLUE = '#3498db';
const COPIED_GREEN = '#4caf50';

export interface FirmPages {
  clientDashboard: string;
  gallerySearch: string;
}

export interface EventDetailsModalProps {
  event: CalendarEventSummary;
  isMobile: boolean;
  isOfflineMode: boolean;
  theme: Theme;
  firmPages: FirmPages;
  /** Clears the selection once the modal has gone. */
  onClosed(): void;
  openNotesEditor(event: CalendarEventSummary): void;
  setMapPrompt(address: string): void;
}

type CopiedField = 'address' | 'phone' | null;

function openLink(url: string, failure: string): void {
  if (!url) return;
  openUrl(url).catch((error) => console.error(failure, error));
}

function Badge({ theme, children }: { theme: Theme; children: ReactNode }) {
  return (
    <span
      style={{
        width: 32,
        height: 32,
        flexShrink: 0,
        borderRadius: theme.radiusSm,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        color: theme.accent,
        background: `${theme.accent}1a`,
      }}
    >
      {children}
    </span>
  );
}

function TextCard({ title, theme, children }: { title: string; theme: Theme; children: ReactNode }) {
  return (
    <div>
      <h4 style={{ margin: '0 0 6px', color: theme.accent, fontSize: '0.9rem' }}>{title}</h4>
      <div
        style={{
          background: theme.cardBg,
          border: `1px solid ${theme.borderColor}`,
          borderRadius: theme.radiusSm,
          padding: 10,
          whiteSpace: 'pre-wrap',
          fontSize: '0.85rem',
          lineHeight: 1.45,
        }}
      >
        {children}
      </div>
    </div>
  );
}

export function EventDetailsModal(props: EventDetailsModalProps) {
  const { event, isMobile, isOfflineMode, theme, firmPages } = props;
  const shown = useShownAfterMount(true);
  const [closing, setClosing] = useState(false);
  const [fullShown, setFullShown] = useState(false);
  const [copied, setCopied] = useState<CopiedField>(null);
  const closeTimer = useTimer();
  const copyTimer = useTimer();
  const fullText = useRef<HTMLDivElement>(null);
  const swipe = useSwipeToClose({ enabled: isMobile, direction: 'down', onClose: props.onClosed });

  const details = parseEventDescription(event.description);
  const hasNotesBlock = parsePhotogNotes(event.description).hasPhotogSection;
  const visible = shown && !closing;
  const modalRoot = useRef<HTMLDivElement>(null);

  const close = () => {
    setClosing(true);
    closeTimer.start(SHEET_UNMOUNT_MS, props.onClosed);
  };
  useModalFocus(modalRoot, { onEscape: close, active: visible });
  const copy = (field: Exclude<CopiedField, null>, text: string) => {
    if (!text) return;
    navigator.clipboard?.writeText(text).catch(() => undefined);
    setCopied(field);
    copyTimer.start(COPY_TICK_MS, () => setCopied(null));
  };
  const copyButton = (field: Exclude<CopiedField, null>, title: string, text: string) => (
    <button
      type="button"
      title={title}
      aria-label={title}
      style={{ background: 'transparent', border: 'none', display: 'flex', marginLeft: 'auto', color: theme.tabInactive }}
      onClick={() => copy(field, text)}
    >
      {copied === field ? <Check size={16} color={COPIED_GREEN} aria-label="Copied" /> : <Copy size={16} />}
    </button>
  );
  const additionalLines: Array<[string, string | null]> = [
    ['Scheduler:', details.scheduler],
    ['QER:', details.qer],
    ['REQ:', details.req],
  ];
  const anyAdditional = additionalLines.some(([, v]) => v !== null) || details.company !== null;
  const row: CSSProperties = { display: 'flex', alignItems: 'center', gap: 10 };

  const panel: CSSProperties = isMobile
    ? {
        width: '100%',
        maxWidth: 600,
        maxHeight: '90vh',
        borderRadius: `${theme.radiusLg} ${theme.radiusLg} 0 0`,
        ...bottomSheetMotion(true, visible, swipe),
        opacity: visible ? 1 : 0,
      }
    : {
        width: 600,
        maxWidth: '90%',
        maxHeight: '80vh',
        margin: '2rem',
        borderRadius: theme.radiusLg,
        ...bottomSheetMotion(false, visible, swipe),
      };

  return (
    <div
      className={OVERLAY_CLASS}
      data-testid="details-overlay"
      style={fadingBackdropStyle(Z.details, theme.modalOverlay, isMobile, visible)}
      onClick={close}
    >
      <div
        role="dialog"
        aria-label={event.summary}
        ref={modalRoot}
        tabIndex={-1}
        aria-modal="true"
        onClick={stopClick}
        style={{
          ...sheetPanelStyle(theme),
          ...panel,
        }}
      >
        <div data-testid="details-header" style={sheetHeaderStyle(theme)} {...swipe.handlers}>
          {isMobile && <div style={dragHandleStyle(theme)} />}
          <div style={{ display: 'flex', alignItems: 'flex-start', gap: 10 }}>
            <div style={{ flex: 1, minWidth: 0 }}>
              <h3 style={{ margin: 0 }}>{event.summary}</h3>
              <div style={{ ...row, gap: 6, marginTop: 4, fontSize: '0.85rem', color: theme.tabInactive }}>
                <Clock size={14} aria-hidden />
                {`${event.date} @ ${event.time}${event.endTime ? ` - ${event.endTime}` : ''}`}
              </div>
            </div>
            <button
              type="button"
              title="Close"
              aria-label="Close"
              onClick={close}
              style={{ width: 32, height: 32, borderRadius: '50%', padding: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
            >
              <X size={16} />
            </button>
          </div>
        </div>

        <div style={{ overflowY: 'auto', padding: 16, display: 'flex', flexDirection: 'column', gap: 14 }}>
          <div style={row}>
            <Badge theme={theme}>
              <MapPin size={16} />
            </Badge>
            <span>{event.location || 'No location'}</span>
            {event.location && copyButton('address', 'Copy Address', event.location)}
          </div>
          {details.phone && (
            <div style={row}>
              <Badge theme={theme}>
                <Phone size={16} />
              </Badge>
              <a
                href={telUrl(details.phone)}
                style={phoneLinkStyle(isMobile, theme.accent)}
                onClick={(e) => {
                  e.preventDefault();
                  openPhone(telUrl(details.phone as string));
                }}
              >
                {details.phone}
              </a>
              {copyButton('phone', 'Copy Phone', details.phone)}
            </div>
          )}
          {details.sqFt && (
            <div style={row}>
              <Badge theme={theme}>
                <Ruler size={16} />
              </Badge>
              <span>{`${details.sqFt} Sq Ft`}</span>
            </div>
          )}
          {details.instructions && (
            <TextCard title="Appointment Instructions" theme={theme}>
              <PhoneText text={details.instructions} isMobile={isMobile} accent={theme.accent} />
            </TextCard>
          )}
          {details.clientSpecific && (
            <TextCard title="Client Specific Instructions" theme={theme}>
              <PhoneText text={details.clientSpecific} isMobile={isMobile} accent={theme.accent} />
            </TextCard>
          )}
          {details.services && (
            <TextCard title="Services" theme={theme}>
              {details.services}
            </TextCard>
          )}
          {(anyAdditional || !!event.description) && (
            <TextCard title="Additional" theme={theme}>
              {additionalLines.map(([label, value]) =>
                value === null ? null : (
                  <div key={label}>
                    <span style={{ color: theme.tabInactive }}>{label}</span> {value}
                  </div>
                ),
              )}
              {details.company !== null && (
                <div>
                  <span style={{ color: theme.tabInactive }}>Company:</span>{' '}
                  <a
                    href={companySearchUrl(details.company, firmPages.gallerySearch) || undefined}
                    style={{ color: theme.accent, display: 'inline-flex', alignItems: 'center', gap: 4 }}
                    onClick={(e) => {
                      e.preventDefault();
                      openLink(companySearchUrl(details.company as string, firmPages.gallerySearch), 'Failed to open company link:');
                    }}
                  >
                    {details.company}
                    <ExternalLink size={12} aria-hidden />
                  </a>
                </div>
              )}
              {event.description && (
                <>
                  {anyAdditional && (
                    <hr data-testid="full-event-rule" style={{ border: 'none', borderTop: `1px solid ${theme.borderColor}` }} />
                  )}
                  <button
                    type="button"
                    style={{ width: '100%', background: 'transparent', border: 'none', color: theme.accent, textAlign: 'left' }}
                    onClick={() => setFullShown(!fullShown)}
                  >
                    {fullShown ? '▼ Hide Full Google Event' : '▶ Show Full Google Event'}
                  </button>
                  {fullShown && (
                    <div
                      ref={fullText}
                      data-testid="full-event"
                      className="cal-event-html"
                      style={{ whiteSpace: 'pre-wrap', wordBreak: 'break-word', ['--cal-accent' as string]: theme.accent }}
                      onClick={(e) => {
                        if (!fullText.current) return;
                        const link = tappedLink(e.target, fullText.current);
                        if (link === undefined) return;
                        e.preventDefault();
                        if (link) openLink(link, 'Failed to open link:');
                      }}
                      dangerouslySetInnerHTML={{ __html: eventHtml(event.description) }}
                    />
                  )}
                </>
              )}
            </TextCard>
          )}
        </div>

        <div
          style={{
            padding: '12px 16px',
            borderTop: `1px solid ${theme.borderColor}`,
            background: theme.footerBg,
            display: 'flex',
            flexWrap: 'wrap',
            gap: 8,
            ...(isMobile ? { paddingBottom: 'calc(env(safe-area-inset-bottom) + 12px)' } : {}),
          }}
        >
          {hasNotesBlock && !isOfflineMode && (
            <button
              type="button"
              className="btn-action"
              style={{
                background: EDIT_NOTES_BLUE,
                display: 'inline-flex',
                alignItems: 'center',
                justifyContent: 'center',
                gap: 6,
                ...(isMobile ? { flexBasis: '100%' } : { marginRight: 'auto' }),
              }}
              onClick={() => props.openNotesEditor(event)}
            >
              <PenLine size={14} /> Edit Notes
            </button>
          )}
          {event.location && (
            <>
              <button
                type="button"
                className="btn-action btn-maps"
                style={isMobile ? { flex: 1 } : undefined}
                onClick={() => {
                  if (isMobile) props.setMapPrompt(event.location);
                  else openLink(googleMapsUrl(event.location), 'Failed to open maps url');
                }}
              >
                Maps
              </button>
              <button
                type="button"
                className="btn-action btn-gallery"
                style={isMobile ? { flex: 1 } : undefined}
                onClick={() => openLink(clientDashboardUrl(event.location, firmPages.clientDashboard), 'Failed to open link:')}
              >
                Gallery
              </button>
            </>
          )}
          {!isMobile && (
            <button type="button" onClick={close} style={!hasNotesBlock || isOfflineMode ? { marginLeft: 'auto' } : undefined}>
              Close
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
