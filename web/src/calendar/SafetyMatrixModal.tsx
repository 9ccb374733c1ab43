// "Location Safety Matrix": what the dots' colours mean, and the disclaimer.
import { Info, Shield } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { backdropStyle, OVERLAY_CLASS, stopClick, Z } from './modalStyles';
import { safetyColor, type SafetyTier } from './safety';
import { useModalFocus } from '../components/useModalFocus';
import { useRef } from 'react';

export const SAFETY_LEGEND: ReadonlyArray<{ tier: SafetyTier; title: string; text: string }> = [
  {
    tier: 'green',
    title: 'Green (Standard Environment)',
    text: 'Typical residential baseline. Maintain standard situational awareness and proceed with your normal workflow.',
  },
  {
    tier: 'yellow',
    title: 'Yellow (Transitional Area)',
    text: 'Increased potential for unpredictable foot traffic or unsecured environments. Stay alert, park strategically, and lock your vehicle immediately.',
  },
  {
    tier: 'red',
    title: 'Red (Elevated Risk)',
    text: 'Indicates a distressed residential baseline OR a massive commercial/industrial zone. Maintain strict situational awareness, anticipate complex parking or security, and stay very alert.',
  },
  {
    tier: 'unknown',
    title: 'Grey (Location Unknown)',
    text: 'The location for this appointment could not be determined. No safety data is available.',
  },
];

export interface SafetyMatrixModalProps {
  showDisclaimer: boolean;
  setShowDisclaimer(show: boolean): void;
  /** Closes the modal and returns it to the legend. */
  onClose(): void;
  theme: Theme;
}

export function SafetyMatrixModal({ showDisclaimer, setShowDisclaimer, onClose, theme }: SafetyMatrixModalProps) {
  const modalRoot = useRef<HTMLDivElement>(null);
  useModalFocus(modalRoot, { onEscape: onClose });
  return (
    <div className={OVERLAY_CLASS} style={backdropStyle(Z.safetyMatrix, 'rgba(0,0,0,0.6)', false)} onClick={onClose}>
      <div
        role="dialog"
        aria-label="Location Safety Matrix"
        ref={modalRoot}
        tabIndex={-1}
        aria-modal="true"
        onClick={stopClick}
        style={{
          width: '90%',
          maxWidth: 400,
          maxHeight: 'calc(100vh - 80px)',
          display: 'flex',
          flexDirection: 'column',
          background: theme.bg,
          color: theme.text,
          borderRadius: theme.radiusLg,
          boxShadow: theme.shadowCard,
          overflow: 'hidden',
        }}
      >
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '14px 16px', borderBottom: `1px solid ${theme.borderColor}` }}>
          <Shield size={20} color={theme.accent} aria-hidden />
          <h3 style={{ margin: 0, flex: 1, fontSize: '1.05rem' }}>Location Safety Matrix</h3>
          <button
            type="button"
            title="View Disclaimer"
            aria-label="View Disclaimer"
            aria-pressed={showDisclaimer}
            style={{ background: 'transparent', border: 'none', display: 'flex', color: showDisclaimer ? theme.accent : theme.tabInactive }}
            onClick={() => setShowDisclaimer(!showDisclaimer)}
          >
            <Info size={18} />
          </button>
        </div>
        <div style={{ overflowY: 'auto', padding: 16, display: 'flex', flexDirection: 'column', gap: 14 }}>
          {showDisclaimer ? (
            <div
              style={{
                background: 'rgba(231, 76, 60, 0.08)',
                border: '1px solid rgba(231, 76, 60, 0.3)',
                borderRadius: theme.radiusSm,
                padding: 12,
                fontSize: '0.85rem',
                lineHeight: 1.45,
              }}
            >
              <p style={{ marginTop: 0 }}>
                <strong>Description:</strong> This matrix compares local neighborhood economics against regional baselines
                to help you anticipate environmental conditions and prioritize your personal safety on site.
              </p>
              <p style={{ marginBottom: 0 }}>
                <strong style={{ color: theme.statusDanger }}>Disclaimer:</strong> This tool calculates risk algorithmically
                using historical census data. It is not perfect, can make mistakes, and does not reflect real-time
                conditions. Never rely solely on these indicators. Always trust your instincts and prioritize your personal
                safety above all else.
              </p>
            </div>
          ) : (
            SAFETY_LEGEND.map(({ tier, title, text }) => (
              <div key={tier} style={{ display: 'flex', gap: 10, alignItems: 'flex-start' }}>
                <span data-tier={tier} style={{ ...safetyColor(tier, theme), marginTop: 4 }} />
                <div>
                  <div style={{ fontWeight: 'bold', marginBottom: 2 }}>{title}</div>
                  <div style={{ fontSize: '0.85rem', color: theme.tabInactive }}>{text}</div>
                </div>
              </div>
            ))
          )}
        </div>
        <div style={{ padding: '10px 16px', borderTop: `1px solid ${theme.borderColor}`, textAlign: 'right' }}>
          <button type="button" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
