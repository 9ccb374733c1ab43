import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { AlertTriangle, CheckCircle, ExternalLink, Folder, FolderPlus, LoaderCircle, X } from 'lucide-react';
import type { SettingsStoreHandle } from '../app/native';
import { detectMobile } from '../app/tabs';
import { callWithRenewal } from '../session/renewal';
import { errorText } from '../session/tokenError';
import type { Theme } from '../theme/theme';
import { generateShootFolders, inputProblem } from './folderRun';
import { invoke, joinPath, openPath, osType, pickFolder } from './native';

export interface GeneratorTabProps {
  startDate: string;
  setStartDate: (date: string) => void;
  endDate: string;
  setEndDate: (date: string) => void;
  selectedPath: string | null;
  setSelectedPath: (path: string | null) => void;
  includeExtras?: boolean;
  autoAerials?: boolean;
  autoVideos?: boolean;
  store: SettingsStoreHandle | null;
  tokenExists: boolean;
  /** Signs out after a refused token renewal. */
  endExpiredSession?(): Promise<void>;
  theme: Theme;
}

function DateField(props: { id: string; label: string; value: string; onChange(date: string): void; labelStyle: CSSProperties; inputStyle: CSSProperties }) {
  return (
    <div style={{ flex: 1 }}>
      <label style={props.labelStyle} htmlFor={props.id}>
        {props.label}
      </label>
      <input
        id={props.id}
        type="date"
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
        style={{ ...props.inputStyle, width: '100%', boxSizing: 'border-box' }}
      />
    </div>
  );
}

type Hovered = 'browse' | 'open' | 'generate' | 'clear' | null;

export function GeneratorTab({
  startDate,
  setStartDate,
  endDate,
  setEndDate,
  selectedPath,
  setSelectedPath,
  includeExtras = true,
  autoAerials = true,
  autoVideos = true,
  store,
  tokenExists,
  endExpiredSession,
  theme,
}: GeneratorTabProps) {
  const [isMobile, setIsMobile] = useState(false);
  const [results, setResults] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [hovered, setHovered] = useState<Hovered>(null);
  const resultsRef = useRef<HTMLDivElement>(null);

  useEffect(() => setIsMobile(detectMobile(osType, navigator.userAgent, navigator.maxTouchPoints ?? 0)), []);

  useEffect(() => {
    if (results.length > 0) resultsRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
  }, [results]);

  const browse = async () => {
    let chosen: string | string[] | null;
    try {
      chosen = await pickFolder();
    } catch (error) {
      console.error('Failed to open folder picker:', error);
      alert(`Failed to open folder picker: ${errorText(error)}`);
      return;
    }
    if (typeof chosen !== 'string' || !store) return;
    setSelectedPath(chosen);
    try {
      await store.set('lastFolder', chosen);
    } catch (error) {
      // The folder stays chosen for this run; only the next start forgets it.
      console.error('Failed to remember the output folder:', error);
    }
  };

  const openFolder = async () => {
    if (!selectedPath) return;
    try {
      await openPath(selectedPath);
    } catch (error) {
      console.error('Failed to open folder:', error);
      alert('Failed to open folder.');
    }
  };

  const runFolderGeneration = async () => {
    const options = { startDate, endDate, selectedPath, isMobile, includeExtras, autoAerials, autoVideos };
    // Input checks alert before anything is marked busy.
    const problem = inputProblem(options);
    if (problem) {
      alert(problem);
      return;
    }
    setBusy(true);
    setResults([]);
    try {
      const outcome = await generateShootFolders(options, {
        calendar: (cmd, args) => callWithRenewal(() => invoke(cmd, args), { onRefused: () => endExpiredSession?.() }),
        invoke,
        join: joinPath,
      });
      if ('alert' in outcome) alert(outcome.alert);
      else setResults(outcome.lines);
    } finally {
      setBusy(false);
    }
  };

  const disabled = busy || !tokenExists;
  const card: CSSProperties = {
    maxWidth: 800,
    margin: '0 auto 20px',
    padding: 24,
    background: theme.cardBg,
    border: `1px solid ${theme.borderColor}`,
    borderRadius: theme.radiusLg,
    boxShadow: theme.shadowCard,
    color: theme.text,
  };
  const row: CSSProperties = { display: 'flex', flexDirection: isMobile ? 'column' : 'row', gap: 12, marginBottom: 16 };
  const input: CSSProperties = {
    flex: 1,
    padding: '10px 12px',
    background: theme.inputBg,
    border: `1px solid ${theme.inputBorder}`,
    borderRadius: theme.radiusSm,
    color: theme.text,
  };
  const button = (key: Hovered, extra: CSSProperties = {}): CSSProperties => ({
    display: 'inline-flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 8,
    padding: '10px 16px',
    border: `1px solid ${theme.borderColor}`,
    borderRadius: theme.radiusSm,
    background: hovered === key ? theme.cardHover : theme.inputBg,
    color: theme.text,
    cursor: 'pointer',
    ...extra,
  });
  const label: CSSProperties = { display: 'block', marginBottom: 6, fontWeight: 600 };

  return (
    <div style={{ padding: 20, color: theme.text }}>
      {!tokenExists && (
        <div
          role="alert"
          style={{
            ...card,
            padding: 14,
            background: theme.statusDanger,
            color: '#fff',
            fontWeight: 'bold',
            display: 'flex',
            alignItems: 'center',
            gap: 10,
          }}
        >
          <AlertTriangle size={20} />
          Please sign in to Google to generate folders.
        </div>
      )}
      <div style={card}>
        {isMobile ? (
          <p style={{ marginTop: 0, marginBottom: 16, opacity: 0.8 }}>
            Folders will automatically be generated in your devices Quellstone document directory.
          </p>
        ) : (
          <>
            <label style={label} htmlFor="generator-output">
              Output Destination
            </label>
            <div style={row}>
              <input
                id="generator-output"
                readOnly
                value={selectedPath ?? 'No folder selected...'}
                style={{ ...input, opacity: selectedPath ? 1 : 0.7 }}
              />
              <button
                type="button"
                style={button('browse')}
                onMouseEnter={() => setHovered('browse')}
                onMouseLeave={() => setHovered(null)}
                onClick={() => void browse()}
              >
                <Folder size={16} /> Browse
              </button>
              <button
                type="button"
                title="Open in File Explorer"
                disabled={!selectedPath}
                style={button('open', { opacity: selectedPath ? 1 : 0.5, cursor: selectedPath ? 'pointer' : 'not-allowed' })}
                onMouseEnter={() => setHovered('open')}
                onMouseLeave={() => setHovered(null)}
                onClick={() => void openFolder()}
              >
                <ExternalLink size={16} /> Open
              </button>
            </div>
          </>
        )}
        <div style={row}>
          <DateField id="generator-start" label="Start Date" value={startDate} onChange={setStartDate} labelStyle={label} inputStyle={input} />
          <DateField id="generator-end" label="End Date" value={endDate} onChange={setEndDate} labelStyle={label} inputStyle={input} />
        </div>
        <button
          type="button"
          disabled={disabled}
          onMouseEnter={() => setHovered('generate')}
          onMouseLeave={() => setHovered(null)}
          onClick={() => void runFolderGeneration()}
          style={button('generate', {
            width: '100%',
            padding: '14px 16px',
            border: 'none',
            fontWeight: 'bold',
            color: '#fff',
            background: tokenExists ? theme.accent : theme.tabInactive,
            opacity: tokenExists ? (hovered === 'generate' && !busy ? 0.9 : 1) : 0.7,
            cursor: tokenExists ? (busy ? 'wait' : 'pointer') : 'not-allowed',
          })}
        >
          {busy ? (
            <>
              <LoaderCircle size={18} className="tab-spinner" /> Generating...
            </>
          ) : (
            <>
              <FolderPlus size={18} /> {isMobile ? 'Sync to Device' : 'Generate Folders'}
            </>
          )}
        </button>
      </div>
      {results.length > 0 && (
        <div ref={resultsRef} className="results-container" style={card}>
          <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', marginBottom: 12 }}>
            <h3 style={{ margin: 0, display: 'flex', alignItems: 'center', gap: 8, color: theme.statusSafe }}>
              <CheckCircle size={20} />
              Success! Created {results.length} folders:
            </h3>
            <button
              type="button"
              style={button('clear')}
              onMouseEnter={() => setHovered('clear')}
              onMouseLeave={() => setHovered(null)}
              onClick={() => setResults([])}
            >
              <X size={16} /> Clear
            </button>
          </div>
          <ul style={{ listStyle: 'none', margin: 0, padding: 0, maxHeight: 300, overflowY: 'auto', fontFamily: 'monospace' }}>
            {results.map((line, index) => (
              // Folder names have no spaces: break them anywhere rather than past the card's edge.
              <li key={`${index}-${line}`} style={{ padding: '4px 0', overflowWrap: 'anywhere' }}>
                <span style={{ opacity: 0.5, userSelect: 'none', marginRight: 8 }}>{index + 1}.</span>
                {line}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
