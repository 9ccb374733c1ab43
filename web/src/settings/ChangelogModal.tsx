import { ChevronDown, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import type { Theme } from '../theme/theme';
import { type ChangelogEntry, expandedFor, filterChangelogs, highlightPieces } from './changelogFilter';
import { useModalFocus } from '../components/useModalFocus';

export interface ChangelogModalProps {
  logs: ChangelogEntry[];
  onClose(): void;
  theme: Theme;
}

function Highlighted({ text, search }: { text: string; search: string }) {
  return (
    <>
      {highlightPieces(text, search).map((piece, index) =>
        piece.match ? (
          <span key={index} style={{ background: '#f1c40f', color: '#000', borderRadius: 2, padding: '0 2px' }}>
            {piece.text}
          </span>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </>
  );
}

/** The release-notes dialog with its search. */
export function ChangelogModal({ logs, onClose, theme }: ChangelogModalProps) {
  const modalRoot = useRef<HTMLDivElement>(null);
  useModalFocus(modalRoot, { onEscape: onClose });
  const [search, setSearch] = useState('');
  const [expanded, setExpanded] = useState<Set<string>>(() => expandedFor(logs, ''));
  useEffect(() => setExpanded(expandedFor(logs, search)), [logs, search]);
  const listed = useMemo(() => filterChangelogs(logs, search), [logs, search]);

  const flip = (version: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(version)) next.delete(version);
      else next.add(version);
      return next;
    });

  return (
    <div
      data-testid="changelog-overlay"
      onClick={onClose}
      style={{
        position: 'fixed',
        top: 0,
        right: 0,
        bottom: 0,
        left: 0,
        zIndex: 1000,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(0,0,0,0.5)',
      }}
    >
      <div
        role="dialog"
        aria-label="Release Notes"
        ref={modalRoot}
        tabIndex={-1}
        aria-modal="true"
        onClick={(event) => event.stopPropagation()}
        style={{
          width: '92%',
          maxWidth: 650,
          maxHeight: '85vh',
          display: 'flex',
          flexDirection: 'column',
          gap: 12,
          padding: 20,
          background: theme.cardBg,
          color: theme.text,
          borderRadius: theme.radiusLg,
          boxShadow: theme.shadowCard,
        }}
      >
        <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center' }}>
          <h2 style={{ margin: 0, color: theme.accent }}>Release Notes</h2>
          <button type="button" aria-label="Close" onClick={onClose} style={{ lineHeight: 0, padding: 6 }}>
            <X size={18} />
          </button>
        </div>
        <input
          type="search"
          value={search}
          placeholder="Search versions or changes..."
          onChange={(event) => setSearch(event.target.value)}
          style={{
            padding: '8px 10px',
            borderRadius: theme.radiusSm,
            border: `1px solid ${theme.inputBorder}`,
            background: theme.inputBg,
            color: theme.text,
          }}
        />
        <div style={{ overflowY: 'auto', display: 'flex', flexDirection: 'column', gap: 8 }}>
          {listed.length === 0 && (
            <p style={{ color: theme.tabInactive, textAlign: 'center' }}>
              {search !== '' ? 'No matching change logs found.' : 'No change logs available.'}
            </p>
          )}
          {listed.map((log) => {
            const open = expanded.has(log.version);
            return (
              <div key={log.version} data-testid="changelog-entry" style={{ border: `1px solid ${theme.borderColor}`, borderRadius: theme.radiusSm }}>
                <button
                  type="button"
                  aria-expanded={open}
                  onClick={() => flip(log.version)}
                  style={{
                    width: '100%',
                    display: 'flex',
                    justifyContent: 'space-between',
                    alignItems: 'center',
                    border: 'none',
                    background: 'transparent',
                    color: theme.accent,
                    fontWeight: 600,
                  }}
                >
                  <span>
                    {'Version '}
                    <Highlighted text={log.version} search={search} />
                  </span>
                  <ChevronDown size={16} style={{ transform: open ? 'rotate(180deg)' : 'none', transition: 'transform 0.3s' }} />
                </button>
                {open && (
                  <pre
                    style={{
                      margin: 0,
                      padding: '8px 12px',
                      whiteSpace: 'pre-wrap',
                      wordBreak: 'break-word',
                      fontFamily: 'inherit',
                      background: theme.bg,
                    }}
                  >
                    <Highlighted text={log.content} search={search} />
                  </pre>
                )}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
