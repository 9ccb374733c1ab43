// The import dialog over the sorter workspace: pick a drive, browse it, tick
// files and folders, copy them to a folder with progress, stop or eject.
import { useRef } from 'react';
import { ArrowUp, Calendar, CircleCheck, CircleStop, Download, Eject, File, Folder, RefreshCw } from 'lucide-react';
import { useModalFocus } from '../components/useModalFocus';
import type { Theme } from '../theme/theme';
import { CalendarSidePanel } from './CalendarSidePanel';
import { formatBytes, formatEta, formatModified, progressPercent } from './importFormat';
import { allSelected } from './importSelection';
import type { ImportProgress, LocalEntry } from './native';
import { buttonStyle } from './sorterStyles';
import type { MediaImport } from './useMediaImport';
import type { TodaysShoots } from './useTodaysShoots';

interface Props {
  theme: Theme;
  panel: MediaImport;
  shoots: TodaysShoots;
}

function Header({ theme, panel, shoots }: Props) {
  const busy = panel.importing;
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '14px 16px', borderBottom: `1px solid ${theme.borderColor}` }}>
      <Download size={18} />
      <h2 style={{ margin: 0, fontSize: 17, flex: 1 }}>Import Media</h2>
      <select
        aria-label="Drive"
        value={panel.currentDrive ?? ''}
        disabled={busy || panel.ejecting}
        onChange={(event) => void panel.browseSource(event.target.value)}
        style={{ background: theme.inputBg, color: theme.text, border: `1px solid ${theme.inputBorder}`, borderRadius: theme.radiusSm, padding: '5px 8px', maxWidth: 220 }}
      >
        <option value="" disabled>
          Select Drive...
        </option>
        {panel.drives.map((drive) => (
          <option key={drive} value={drive}>
            {drive}
          </option>
        ))}
      </select>
      {panel.currentDrive ? (
        <button
          type="button"
          title="Eject Drive"
          disabled={busy || panel.drivesLoading || panel.ejecting}
          onClick={() => void panel.ejectDrive()}
          style={buttonStyle(theme)}
        >
          <Eject size={16} />
        </button>
      ) : null}
      <button
        type="button"
        title="Refresh Drives"
        disabled={busy || panel.drivesLoading}
        onClick={() => void panel.loadDrives()}
        style={buttonStyle(theme)}
      >
        <RefreshCw size={16} />
      </button>
      <button
        type="button"
        title="Toggle Calendar Panel"
        aria-pressed={shoots.calendarPanelOpen}
        onClick={shoots.toggleCalendarPanel}
        style={buttonStyle(theme, shoots.calendarPanelOpen ? 'accent' : 'plain')}
      >
        <Calendar size={16} />
      </button>
    </div>
  );
}

function Progress({ theme, progress }: { theme: Theme; progress: ImportProgress }) {
  const eta = formatEta((progress.total_bytes - progress.bytes_copied) / progress.bytes_per_second);
  return (
    <div role="status" style={{ padding: 24, display: 'flex', flexDirection: 'column', gap: 10 }}>
      <strong>Copying Media...</strong>
      <span style={{ color: theme.accent, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{progress.current_file}</span>
      <div style={{ height: 12, borderRadius: 6, background: theme.inputBg, overflow: 'hidden' }}>
        <div
          data-testid="import-progress-bar"
          style={{ height: '100%', width: `${progressPercent(progress.bytes_copied, progress.total_bytes)}%`, background: theme.accent, transition: 'width 0.1s' }}
        />
      </div>
      <div style={{ display: 'flex', justifyContent: 'space-between', fontSize: 13 }}>
        <span>
          {formatBytes(progress.bytes_copied)} / {formatBytes(progress.total_bytes)}
        </span>
        <span>ETA: {eta}</span>
      </div>
    </div>
  );
}

function EntryRow({ theme, panel, entry, index }: { theme: Theme; panel: MediaImport; entry: LocalEntry; index: number }) {
  const selected = panel.selection.paths.includes(entry.path);
  const enterFolder = () => {
    if (entry.is_dir && !panel.importing) void panel.browseSource(entry.path);
  };
  return (
    <li
      onClick={enterFolder}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '7px 12px',
        cursor: entry.is_dir ? 'pointer' : 'default',
        background: selected ? 'rgba(52, 152, 219, 0.15)' : 'transparent',
        listStyle: 'none',
      }}
    >
      <input
        type="checkbox"
        aria-label={entry.name}
        checked={selected}
        disabled={panel.importing}
        onClick={(event) => event.stopPropagation()}
        // A checkbox changes on a click, whose shift state picks a range.
        onChange={(event) => panel.toggleImportSelection(index, entry.path, (event.nativeEvent as { shiftKey?: boolean }).shiftKey === true)}
      />
      {entry.is_dir ? <Folder size={16} color={theme.accent} /> : <File size={16} />}
      <span style={{ flex: 1, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{entry.name}</span>
      {entry.modified_at ? (
        <span style={{ fontFamily: 'monospace', fontSize: 11, color: theme.tabInactive }}>{formatModified(entry.modified_at)}</span>
      ) : null}
    </li>
  );
}

function FileList({ theme, panel }: { theme: Theme; panel: MediaImport }) {
  if (panel.done) {
    return (
      <div style={{ padding: 32, textAlign: 'center' }}>
        <CircleCheck size={40} color={theme.statusSafe} />
        <h3>Transfer Complete!</h3>
        <p>Your media has been successfully copied and loaded into the workspace.</p>
      </div>
    );
  }
  if (panel.importing && panel.progress) return <Progress theme={theme} progress={panel.progress} />;
  if (panel.entries.length === 0) {
    return <p style={{ padding: 24, color: theme.tabInactive }}>{panel.sourcePath ? 'Folder is empty' : 'Please select a drive to view files.'}</p>;
  }
  const paths = panel.entries.map((entry) => entry.path);
  return (
    <>
      <label style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '7px 12px', borderBottom: `1px solid ${theme.borderColor}` }}>
        <input type="checkbox" checked={allSelected(panel.selection, paths)} disabled={panel.importing} onChange={panel.toggleSelectAll} />
        Select All
      </label>
      <ul aria-label="Source files" style={{ margin: 0, padding: 0 }}>
        {panel.entries.map((entry, index) => (
          <EntryRow key={entry.path} theme={theme} panel={panel} entry={entry} index={index} />
        ))}
      </ul>
    </>
  );
}

function Footer({ theme, panel }: { theme: Theme; panel: MediaImport }) {
  let actions;
  if (panel.done) {
    actions = (
      <button type="button" onClick={panel.closeImportPanel} style={buttonStyle(theme, 'accent')}>
        Close
      </button>
    );
  } else if (panel.importing) {
    actions = (
      <button type="button" onClick={panel.cancelImport} style={buttonStyle(theme, 'danger')}>
        <CircleStop size={16} /> Stop Transfer
      </button>
    );
  } else {
    actions = (
      <>
        <button type="button" onClick={panel.closeImportPanel} style={buttonStyle(theme)}>
          Cancel
        </button>
        <button
          type="button"
          disabled={panel.selection.paths.length === 0}
          onClick={() => void panel.importSelected()}
          style={{ ...buttonStyle(theme, 'accent'), ...(panel.selection.paths.length === 0 ? { opacity: 0.5 } : {}) }}
        >
          Copy Selected To...
        </button>
      </>
    );
  }
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '12px 16px', borderTop: `1px solid ${theme.borderColor}` }}>
      <span style={{ flex: 1, fontSize: 13, color: theme.tabInactive }}>
        {panel.done || panel.importing ? '' : `${panel.selection.paths.length} items selected`}
      </span>
      {actions}
    </div>
  );
}

export function MediaImportPanel({ theme, panel, shoots }: Props) {
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, { onEscape: panel.importing ? undefined : panel.closeImportPanel });
  const wide = shoots.calendarPanelOpen;
  return (
    <div
      style={{ position: 'fixed', inset: 0, zIndex: 2000, background: theme.modalOverlay, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
      onClick={() => !panel.importing && panel.closeImportPanel()}
    >
      <div
        ref={card}
        role="dialog"
        aria-label="Import Media"
        tabIndex={-1}
        onClick={(event) => event.stopPropagation()}
        style={{
          width: '100%',
          maxWidth: wide ? 1100 : 600,
          height: '80vh',
          display: 'flex',
          flexDirection: 'column',
          background: theme.cardBg,
          color: theme.text,
          border: `1px solid ${theme.borderColor}`,
          borderRadius: theme.radiusLg,
          boxShadow: theme.shadowCard,
          outline: 'none',
        }}
      >
        <Header theme={theme} panel={panel} shoots={shoots} />
        <div style={{ flex: 1, display: 'flex', minHeight: 0 }}>
          <div style={{ flex: wide ? 2 : 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
            <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '8px 16px', borderBottom: `1px solid ${theme.borderColor}` }}>
              <button
                type="button"
                title="Up"
                disabled={panel.atTop || panel.importing}
                onClick={panel.goUpSource}
                style={buttonStyle(theme)}
              >
                <ArrowUp size={14} /> Up
              </button>
              <span
                data-testid="import-source-path"
                style={{ flex: 1, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontSize: 13 }}
              >
                {panel.sourcePath}
              </span>
            </div>
            <div style={{ flex: 1, overflowY: 'auto', background: theme.bg }}>
              <FileList theme={theme} panel={panel} />
            </div>
          </div>
          {wide ? <CalendarSidePanel theme={theme} shoots={shoots} /> : null}
        </div>
        <Footer theme={theme} panel={panel} />
      </div>
    </div>
  );
}
