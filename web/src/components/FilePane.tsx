// One file list of the upload screen: header with its actions, sort menu and
// path, the rows, and a footer counting files and folders.
import {
  ArrowLeft,
  ArrowUpDown,
  Eye,
  File as FileIcon,
  Folder,
  Pencil,
  RefreshCw,
  Scissors,
  Square,
  SquareCheck,
} from 'lucide-react';
import { type CSSProperties, type ReactNode, useState } from 'react';
import type { Theme } from '../theme/theme';
import { type PaneEntry, paneSummary, sizeInKb } from './filePaneText';
import { mediaKind } from './mediaKind';
import './filePane.css';

export interface SortConfig {
  key: 'name' | 'date';
  dir: 'asc' | 'desc';
}

export interface FilePaneProps<E extends PaneEntry> {
  files: E[];
  selectedNames: ReadonlySet<string>;
  onToggleSelect: (entry: E) => void;
  onNav: (entry: E) => void;
  path: string;
  onUp: () => void;
  onRefresh: (path: string) => void;
  title: string;
  actions?: ReactNode;
  type: 'local' | 'remote';
  onRename: (entry: E) => void;
  onCut: (entries: E[]) => void;
  isConnected?: boolean;
  theme: Theme;
  isSmallScreen: boolean;
  canGoUp?: boolean;
  isLoading?: boolean;
  sortConfig?: SortConfig;
  onSortChange?: (config: SortConfig) => void;
  onPreview?: (entry: E) => void;
}

const BLUE = '#2196f3';

function SortMenu({ sort, onChange, theme }: { sort: SortConfig; onChange: (config: SortConfig) => void; theme: Theme }) {
  const item = (label: string, chosen: boolean, next: SortConfig) => (
    <button
      type="button"
      role="menuitemradio"
      aria-checked={chosen}
      onClick={() => onChange(next)}
      style={{
        display: 'block',
        width: '100%',
        textAlign: 'left',
        border: 'none',
        background: 'transparent',
        color: chosen ? BLUE : theme.text,
        fontWeight: chosen ? 600 : 400,
      }}
    >
      {label}
    </button>
  );
  const heading: CSSProperties = { fontSize: 11, textTransform: 'uppercase', color: theme.tabInactive, padding: '4px 10px' };
  return (
    <>
      <div style={heading}>Sort By</div>
      {item('File Name', sort.key === 'name', { ...sort, key: 'name' })}
      {item('Date Modified', sort.key === 'date', { ...sort, key: 'date' })}
      <div style={heading}>Order</div>
      {item('Ascending', sort.dir === 'asc', { ...sort, dir: 'asc' })}
      {item('Descending', sort.dir === 'desc', { ...sort, dir: 'desc' })}
    </>
  );
}

/** A button inside a row: its click stays off the row. */
function RowButton({ title, disabled, onPress, children }: { title: string; disabled: boolean; onPress: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className="rename-btn"
      title={title}
      disabled={disabled}
      onClick={(event) => {
        event.stopPropagation();
        onPress();
      }}
      style={{ lineHeight: 0 }}
    >
      {children}
    </button>
  );
}

export function FilePane<E extends PaneEntry>(props: FilePaneProps<E>) {
  const {
    files,
    selectedNames,
    onToggleSelect,
    onNav,
    path,
    onUp,
    onRefresh,
    title,
    actions,
    type,
    onRename,
    onCut,
    isConnected = true,
    theme,
    isSmallScreen,
    canGoUp = true,
    isLoading = false,
    sortConfig,
    onSortChange,
    onPreview,
  } = props;
  const [menuOpen, setMenuOpen] = useState(false);
  const rowPadding = isSmallScreen ? '12px 10px' : '6px 10px';
  const onlySelected = selectedNames.size === 1 ? [...selectedNames][0] : null;

  const rowClick = (entry: E) => {
    if (isLoading) return;
    if (entry.is_dir) onNav(entry);
    else onToggleSelect(entry);
  };

  return (
    <section
      aria-label={title}
      className={isSmallScreen ? 'file-pane' : 'file-pane file-pane-large'}
      // minWidth 0: a long path is cut in its box instead of widening the pane past its slot.
      style={{ display: 'flex', flexDirection: 'column', minHeight: 0, minWidth: 0, flex: 1, background: theme.cardBg, color: theme.text }}
    >
      <div style={{ padding: 8, borderBottom: `1px solid ${theme.borderColor}`, display: 'flex', flexDirection: 'column', gap: 6 }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 6, flexWrap: 'wrap' }}>
          <button
            type="button"
            title="Go Up"
            aria-label="Go Up"
            disabled={!canGoUp || isLoading}
            onClick={onUp}
            style={{ lineHeight: 0, opacity: !canGoUp || isLoading ? 0.4 : 1 }}
          >
            <ArrowLeft size={isSmallScreen ? 20 : 16} />
          </button>
          <span style={{ flex: 1, fontSize: 11, fontWeight: 700, textTransform: 'uppercase', letterSpacing: 0.5 }}>{title}</span>
          {actions}
          <button type="button" title="Refresh" aria-label="Refresh" disabled={isLoading} onClick={() => onRefresh(path)} style={{ lineHeight: 0 }}>
            <RefreshCw size={isSmallScreen ? 20 : 16} />
          </button>
        </div>
        <div style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
          {sortConfig && onSortChange && (
            <div style={{ position: 'relative' }} onMouseLeave={() => setMenuOpen(false)}>
              <button type="button" title="Sort Options" aria-label="Sort Options" onClick={() => setMenuOpen(!menuOpen)} style={{ lineHeight: 0 }}>
                <ArrowUpDown size={isSmallScreen ? 18 : 14} />
              </button>
              {menuOpen && !isLoading && (
                <div
                  role="menu"
                  style={{
                    position: 'absolute',
                    top: '100%',
                    left: 0,
                    zIndex: 20,
                    minWidth: 160,
                    padding: '4px 0',
                    background: theme.cardBg,
                    border: `1px solid ${theme.borderColor}`,
                    borderRadius: 6,
                    boxShadow: theme.shadowCard,
                  }}
                >
                  <SortMenu
                    sort={sortConfig}
                    theme={theme}
                    onChange={(config) => {
                      onSortChange(config);
                      setMenuOpen(false);
                    }}
                  />
                </div>
              )}
            </div>
          )}
          <div
            title={path}
            data-testid={`${type}-path`}
            style={{
              flex: 1,
              minWidth: 0,
              direction: 'rtl',
              textAlign: 'left',
              overflow: 'hidden',
              textOverflow: 'ellipsis',
              whiteSpace: 'nowrap',
              fontSize: 12,
              padding: '3px 6px',
              border: `1px solid ${theme.borderColor}`,
              borderRadius: 4,
              background: theme.inputBg,
            }}
          >
            <bdi dir="ltr">{'\u200e' + path}</bdi>
          </div>
        </div>
      </div>
      <div role="list" style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        {files.length === 0 ? (
          <div style={{ padding: 20, textAlign: 'center', color: theme.tabInactive }}>
            {type === 'remote' && !isConnected ? 'Not Connected' : 'Empty Folder'}
          </div>
        ) : (
          files.map((entry) => {
            const selected = selectedNames.has(entry.name);
            const previewable = !entry.is_dir && onPreview !== undefined && mediaKind(entry.name) !== null;
            return (
              <div
                key={entry.name}
                role="listitem"
                aria-label={entry.name}
                aria-selected={selected}
                className={selected ? 'file-row selected' : 'file-row'}
                onClick={() => rowClick(entry)}
                style={{ display: 'flex', alignItems: 'center', gap: 8, padding: rowPadding, cursor: 'pointer' }}
              >
                <span
                  role="checkbox"
                  aria-checked={selected}
                  aria-label={`Select ${entry.name}`}
                  onClick={(event) => {
                    event.stopPropagation();
                    if (!isLoading) onToggleSelect(entry);
                  }}
                  style={{ lineHeight: 0 }}
                >
                  {selected ? <SquareCheck size={18} color={theme.highlight} /> : <Square size={18} color="#9ca3af" />}
                </span>
                {entry.is_dir ? <Folder size={18} fill="#fbbf24" color="#fbbf24" /> : <FileIcon size={18} />}
                <div style={{ flex: 1, minWidth: 0 }}>
                  <div
                    style={{
                      overflow: 'hidden',
                      textOverflow: 'ellipsis',
                      whiteSpace: 'nowrap',
                      fontWeight: entry.is_dir ? 600 : 400,
                      fontSize: isSmallScreen ? 16 : 14,
                    }}
                  >
                    {entry.name}
                  </div>
                  {type === 'remote' && !entry.is_dir && <div style={{ fontSize: 11, color: theme.tabInactive }}>{sizeInKb(entry.size)}</div>}
                </div>
                {previewable && (
                  <button
                    type="button"
                    className="preview-btn"
                    title="Preview"
                    aria-label={`Preview ${entry.name}`}
                    onClick={(event) => {
                      event.stopPropagation();
                      onPreview(entry);
                    }}
                    style={{ lineHeight: 0 }}
                  >
                    <Eye size={16} />
                  </button>
                )}
                {selected && onlySelected === entry.name && (
                  <>
                    <RowButton title="Rename" disabled={isLoading} onPress={() => onRename(entry)}>
                      <Pencil size={16} />
                    </RowButton>
                    <RowButton title="Cut (Move)" disabled={isLoading} onPress={() => onCut([entry])}>
                      <Scissors size={16} />
                    </RowButton>
                  </>
                )}
              </div>
            );
          })
        )}
      </div>
      {files.length > 0 && (
        <div style={{ padding: '4px 10px', fontSize: 11, color: theme.tabInactive, borderTop: `1px solid ${theme.borderColor}` }}>
          {paneSummary(files)}
        </div>
      )}
    </section>
  );
}
