// The price sheet: the firm's services grouped by family, with a search box and
// category chips; a bottom sheet on phones and tablets, a centred panel on desktop.
import { useEffect, useRef } from 'react';
import { Receipt, Search, X } from 'lucide-react';
import {
  dragHandleStyle,
  fadingBackdropStyle,
  OVERLAY_CLASS,
  sheetHeaderStyle,
  sheetPanelStyle,
  stopClick,
  Z,
} from '../calendar/modalStyles';
import { bottomSheetMotion, useSwipeToClose } from '../calendar/sheet';
import type { Theme } from '../theme/theme';
import { priceSheetGroups } from './priceFilter';
import { PRICE_CATEGORIES, type PriceItem } from './priceList';
import { useModalFocus } from '../components/useModalFocus';

export interface PriceSheetModalProps {
  mounted: boolean;
  visible: boolean;
  search: string;
  setSearch(text: string): void;
  category: string;
  setCategory(category: string): void;
  /** `closePriceSheet`: hidden at once, unmounted 300 ms later. */
  onClose(): void;
  isMobile: boolean;
  theme: Theme;
}

function PriceRow({ item, isMobile, theme }: { item: PriceItem; isMobile: boolean; theme: Theme }) {
  return (
    <div
      data-testid="price-row"
      style={{
        background: theme.cardBg,
        border: `1px solid ${theme.borderColor}`,
        borderRadius: theme.radiusSm,
        padding: '10px 12px',
        marginBottom: 8,
      }}
    >
      <div style={{ display: 'flex', alignItems: 'baseline', gap: 8 }}>
        <strong>{item.name}</strong>
        {item.details && (
          <span style={{ fontSize: '0.75rem', fontStyle: 'italic', color: theme.tabInactive }}>{item.details}</span>
        )}
        {item.price !== undefined && (
          <strong style={{ marginLeft: 'auto', color: theme.statusSafe, whiteSpace: 'nowrap' }}>{item.price}</strong>
        )}
      </div>
      {item.tiers && (
        <div style={{ display: 'flex', flexWrap: 'wrap', gap: 6, marginTop: 8 }}>
          {item.tiers.map((tier) => (
            <div
              key={tier.label}
              style={{
                border: `1px solid ${theme.borderColor}`,
                borderRadius: theme.radiusSm,
                padding: '4px 8px',
                boxSizing: 'border-box',
                textAlign: 'center',
                ...(isMobile ? { flex: '0 0 calc((100% - 12px) / 3)' } : {}),
              }}
            >
              <div style={{ fontSize: '0.7rem', color: theme.tabInactive, whiteSpace: 'nowrap' }}>{tier.label}</div>
              <div style={{ fontWeight: 'bold' }}>{tier.price}</div>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

export function PriceSheetModal(props: PriceSheetModalProps) {
  const { mounted, visible, search, category, isMobile, theme } = props;
  const modalRoot = useRef<HTMLDivElement>(null);
  useModalFocus(modalRoot, { onEscape: props.onClose, active: mounted && visible });
  const swipe = useSwipeToClose({ enabled: isMobile, direction: 'down', onClose: props.onClose });
  const { reset } = swipe;
  useEffect(() => {
    if (mounted) reset();
  }, [mounted, reset]);
  if (!mounted) return null;

  const groups = priceSheetGroups(category, search);
  return (
    <div
      className={OVERLAY_CLASS}
      data-testid="price-sheet-overlay"
      style={fadingBackdropStyle(Z.priceSheet, theme.modalOverlay, isMobile, visible)}
      onClick={props.onClose}
    >
      <div
        role="dialog"
        aria-label="Price Sheet"
        ref={modalRoot}
        tabIndex={-1}
        aria-modal="true"
        onClick={stopClick}
        style={{
          ...sheetPanelStyle(theme),
          ...(isMobile
            ? { width: '100%', height: '90vh', borderRadius: `${theme.radiusLg} ${theme.radiusLg} 0 0` }
            : { width: 850, maxWidth: '100%', height: '85vh', margin: '2rem', borderRadius: theme.radiusLg }),
          ...bottomSheetMotion(isMobile, visible, swipe),
        }}
      >
        <div data-testid="price-sheet-header" style={sheetHeaderStyle(theme)} {...swipe.handlers}>
          {isMobile && <div style={dragHandleStyle(theme)} />}
          <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
            <Receipt size={18} color={theme.accent} aria-hidden />
            <h3 style={{ margin: 0, flex: 1 }}>Price Sheet</h3>
            <button
              type="button"
              aria-label="Close price sheet"
              style={{ background: 'transparent', border: 'none', display: 'flex', color: theme.text }}
              onClick={props.onClose}
            >
              <X size={18} />
            </button>
          </div>
        </div>
        <div style={{ background: theme.cardBg, borderBottom: `1px solid ${theme.borderColor}`, padding: '10px 16px' }}>
          <div
            className="price-search-box"
            style={{
              display: 'flex',
              alignItems: 'center',
              gap: 6,
              border: `1px solid ${theme.borderColor}`,
              borderRadius: theme.radiusSm,
              background: theme.bg,
              padding: '6px 10px',
              ['--cal-accent' as string]: theme.accent,
            }}
          >
            <Search size={16} color={theme.tabInactive} aria-hidden />
            <input
              type="text"
              placeholder="Search services, prices, sqft..."
              value={search}
              onChange={(e) => props.setSearch(e.target.value)}
              style={{ flex: 1, border: 'none', outline: 'none', background: 'transparent', color: theme.text, fontSize: isMobile ? 16 : 14 }}
            />
            {search !== '' && (
              <button
                type="button"
                aria-label="Clear price search"
                style={{ background: 'transparent', border: 'none', padding: 0, display: 'flex', color: theme.tabInactive }}
                onClick={() => props.setSearch('')}
              >
                <X size={14} />
              </button>
            )}
          </div>
          <div role="group" aria-label="Categories" style={{ display: 'flex', flexWrap: 'wrap', gap: 6, marginTop: 10 }}>
            {PRICE_CATEGORIES.map((chip) => {
              const chosen = chip === category;
              return (
                <button
                  key={chip}
                  type="button"
                  aria-pressed={chosen}
                  onClick={() => props.setCategory(chip)}
                  style={{
                    borderRadius: 999,
                    fontWeight: 'bold',
                    padding: '4px 12px',
                    ...(chosen
                      ? { background: theme.accent, color: 'white', border: `1px solid ${theme.accent}` }
                      : { background: theme.bg, color: theme.text, border: `1px solid ${theme.borderColor}` }),
                  }}
                >
                  {chip}
                </button>
              );
            })}
          </div>
        </div>
        <div style={{ overflowY: 'auto', padding: 16, flex: 1 }}>
          {groups.length === 0 ? (
            <p style={{ textAlign: 'center', color: theme.tabInactive }}>No matching services found.</p>
          ) : (
            groups.map((group) => (
              <section key={group.subCategory} aria-label={group.subCategory} style={{ marginBottom: 16 }}>
                <h4
                  style={{
                    margin: '0 0 8px',
                    paddingBottom: 4,
                    textTransform: 'uppercase',
                    color: theme.accent,
                    letterSpacing: 0.5,
                    borderBottom: `2px solid ${theme.borderColor}`,
                  }}
                >
                  {group.subCategory}
                </h4>
                {group.items.map((item) => (
                  <PriceRow key={item.name} item={item} isMobile={isMobile} theme={theme} />
                ))}
              </section>
            ))
          )}
        </div>
      </div>
    </div>
  );
}
