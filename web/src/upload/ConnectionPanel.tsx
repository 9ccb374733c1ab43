// The connection bar of the upload screen and the form it opens.
import { ChevronDown, ChevronRight, LogOut, Server, Settings, Wifi, WifiOff } from 'lucide-react';
import { type CSSProperties, useRef } from 'react';
import { useModalFocus } from '../components/useModalFocus';
import type { Theme } from '../theme/theme';
import type { ConnectionForm } from './credentials';

export interface ConnectionPanelProps {
  theme: Theme;
  isMobile: boolean;
  connection: ConnectionForm;
  onChange: (connection: ConnectionForm) => void;
  isConnected: boolean;
  isReconnecting: boolean;
  isBusy: boolean;
  showForm: boolean;
  onToggleForm: (open: boolean) => void;
  showAdvanced: boolean;
  onToggleAdvanced: () => void;
  onConnectToggle: () => void;
}

const PROTOCOLS: Array<[string, string]> = [
  ['sftp', 'SFTP (SSH)'],
  ['explicit', 'FTP with Explicit TLS (FTPS)'],
  ['implicit', 'FTP with Implicit TLS (FTPS)'],
  ['plain', 'Standard FTP (Insecure)'],
];

export function ConnectionBar({ theme, connection, isConnected, isReconnecting, showForm, onToggleForm }: ConnectionPanelProps) {
  const label = isConnected ? connection.host : isReconnecting ? 'Reconnecting...' : 'Not Connected';
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        padding: '8px 12px',
        background: theme.cardBg,
        borderBottom: `1px solid ${theme.borderColor}`,
      }}
    >
      {isConnected ? <Wifi size={18} color="#22c55e" /> : <WifiOff size={18} color={theme.tabInactive} />}
      <strong data-testid="connection-label" style={{ flex: 1 }}>
        {label}
      </strong>
      <button
        type="button"
        onClick={() => onToggleForm(!showForm)}
        style={{ display: 'flex', alignItems: 'center', gap: 4, background: showForm ? theme.highlight : undefined }}
      >
        <Settings size={16} /> Connection
      </button>
    </div>
  );
}

export function ConnectionFormLayer(props: ConnectionPanelProps) {
  const { theme, isMobile, connection, onChange, isConnected, isBusy, showAdvanced } = props;
  const field: CSSProperties = {
    width: '100%',
    boxSizing: 'border-box',
    padding: isMobile ? '10px' : '6px 8px',
    fontSize: isMobile ? 16 : 14,
    background: theme.inputBg,
    color: theme.text,
    border: `1px solid ${theme.inputBorder}`,
    borderRadius: 4,
  };
  const caption: CSSProperties = { display: 'block', fontSize: 11, fontWeight: 700, marginBottom: 4, color: theme.tabInactive };
  const set = (key: keyof ConnectionForm, value: string) => onChange({ ...connection, [key]: value });
  const layer = useRef<HTMLDivElement>(null);
  useModalFocus(layer, { onEscape: () => props.onToggleForm(false) });
  return (
    <div
      ref={layer}
      tabIndex={-1}
      data-testid="connection-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onToggleForm(false);
      }}
      style={{ position: 'absolute', inset: 0, zIndex: 50, background: 'rgba(0,0,0,0.6)' }}
    >
      <form
        aria-label="Connection"
        onSubmit={(event) => {
          event.preventDefault();
          props.onConnectToggle();
        }}
        style={{
          margin: 12,
          padding: 16,
          background: theme.cardBg,
          color: theme.text,
          borderRadius: theme.radiusMd,
          boxShadow: theme.shadowCard,
          display: 'flex',
          flexDirection: 'column',
          gap: 12,
        }}
      >
        <div style={{ display: 'flex', gap: 12 }}>
          <label style={{ flex: 1 }}>
            <span style={caption}>USERNAME</span>
            <input data-autofocus type="text" value={connection.username} onChange={(e) => set('username', e.target.value)} style={field} />
          </label>
          <label style={{ flex: 1 }}>
            <span style={caption}>PASSWORD</span>
            <input type="password" value={connection.password} onChange={(e) => set('password', e.target.value)} style={field} />
          </label>
        </div>
        <button
          type="button"
          onClick={props.onToggleAdvanced}
          style={{ alignSelf: 'flex-start', display: 'flex', alignItems: 'center', gap: 4, border: 'none', background: 'transparent' }}
        >
          {showAdvanced ? <ChevronDown size={14} /> : <ChevronRight size={14} />} Advanced Settings
        </button>
        {showAdvanced && (
          <>
            <label>
              <span style={caption}>Protocol</span>
              <select value={connection.tlsMode} onChange={(e) => set('tlsMode', e.target.value)} style={field}>
                {PROTOCOLS.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            </label>
            <div style={{ display: 'flex', gap: 12 }}>
              <label style={{ flex: 3 }}>
                <span style={caption}>HOST</span>
                <input type="text" value={connection.host} onChange={(e) => set('host', e.target.value)} style={field} />
              </label>
              <label style={{ flex: 1 }}>
                <span style={caption}>PORT</span>
                <input type="number" value={connection.port} onChange={(e) => set('port', e.target.value)} style={field} />
              </label>
            </div>
          </>
        )}
        <div style={{ display: 'flex', gap: 8 }}>
          <button
            type="submit"
            className="btn-action"
            disabled={isBusy}
            style={{
              flex: 1,
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              gap: 6,
              padding: isMobile ? 12 : 8,
              background: isConnected ? '#ef4444' : theme.highlight,
            }}
          >
            {isBusy ? (
              'Working...'
            ) : isConnected ? (
              <>
                <LogOut size={16} /> Disconnect
              </>
            ) : (
              <>
                <Server size={16} /> Connect & Save
              </>
            )}
          </button>
          <button type="button" onClick={() => props.onToggleForm(false)} style={{ padding: isMobile ? 12 : 8 }}>
            Cancel
          </button>
        </div>
      </form>
    </div>
  );
}
