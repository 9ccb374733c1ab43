// The setup dialog: output base, folder creation dates, target shoot and
// the media source, as four numbered steps.
import type { CSSProperties, ReactNode } from 'react';
import { Calendar, FolderOpen, HardDrive, Settings, Target } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { truncatePath } from './breadcrumbs';
import { SorterModal } from './SorterModal';
import { buttonStyle } from './sorterStyles';
import type { SorterWorkspace } from './useSorterWorkspace';

export interface SetupPanelProps {
  ws: SorterWorkspace;
  theme: Theme;
  isMobile: boolean;
  /** Folder creation is running (the "Select Folder" button waits for it). */
  generating?: boolean;
  /** The "Create" button of step 2, supplied by the shoot link. */
  createButton?: ReactNode;
  /** Opens the media import panel; the button is left out without it. */
  onImportMedia?: () => void;
}

function Step({ number, title, icon, theme, children }: { number: number; title: string; icon: ReactNode; theme: Theme; children: ReactNode }) {
  return (
    <section style={{ borderTop: `1px solid ${theme.borderColor}`, padding: '12px 0' }}>
      <h4 style={{ margin: '0 0 8px', display: 'flex', alignItems: 'center', gap: 6 }}>
        <span style={{ color: theme.accent }}>{number}.</span>
        {icon}
        {title}
      </h4>
      <div style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 8 }}>{children}</div>
    </section>
  );
}

export function SetupPanel({ ws, theme, isMobile, generating = false, createButton, onImportMedia }: SetupPanelProps) {
  const field: CSSProperties = {
    background: theme.inputBg,
    color: theme.text,
    border: `1px solid ${theme.inputBorder}`,
    borderRadius: theme.radiusSm,
    padding: '5px 8px',
  };
  const shown: CSSProperties = { color: theme.tabInactive, fontFamily: 'monospace', fontSize: '0.85rem' };
  const close = () => ws.setSetupOpen(false);
  return (
    <SorterModal title={<><Settings size={18} /> Setup</>} label="Setup" theme={theme} onClose={close} width={520} closeButton>
      <Step number={1} title=" Output Destination" icon={<FolderOpen size={16} />} theme={theme}>
        <button type="button" style={buttonStyle(theme)} disabled={generating} onClick={() => void ws.chooseOutputBase()}>
          Select Folder
        </button>
        <span style={shown} title={ws.outputBaseFolder ?? ''}>
          {truncatePath(ws.outputBaseFolder, isMobile ? 'Mobile Sandbox' : 'Required...')}
        </span>
      </Step>
      <Step number={2} title=" Create Folders to Upload" icon={<Calendar size={16} />} theme={theme}>
        {!ws.hasToken && <span style={{ color: theme.statusWarning }}> Google Sign-In Required</span>}
        <input type="date" aria-label="Start date" style={field} value={ws.generatorStart} onChange={(e) => ws.setGeneratorStart(e.target.value)} />
        <input type="date" aria-label="End date" style={field} value={ws.generatorEnd} onChange={(e) => ws.setGeneratorEnd(e.target.value)} />
        {createButton}
      </Step>
      <Step number={3} title=" Select Target Shoot" icon={<Target size={16} />} theme={theme}>
        <select aria-label="Date folder" style={field} value={ws.selectedDate} onChange={(e) => void ws.chooseDate(e.target.value)}>
          <option value="">Date...</option>
          {ws.dateFolders.map((d) => (
            <option key={d} value={d}>
              {d}
            </option>
          ))}
        </select>
        <select aria-label="Target shoot" style={field} value={ws.selectedShoot} onChange={(e) => ws.chooseShoot(e.target.value)}>
          <option value="">Target Shoot...</option>
          {ws.shootFolders.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </select>
      </Step>
      <Step number={4} title=" Manage Media" icon={<HardDrive size={16} />} theme={theme}>
        {onImportMedia && (
          <button type="button" style={buttonStyle(theme)} disabled={ws.busy} onClick={onImportMedia}>
            Import Media
          </button>
        )}
        <button type="button" style={buttonStyle(theme)} disabled={ws.busy} onClick={() => void ws.selectSource()}>
          <FolderOpen size={14} /> Select Source
        </button>
        <span style={shown} title={ws.sourceRoot ?? ''}>
          {truncatePath(ws.sourceRoot, 'Required...')}
        </span>
      </Step>
    </SorterModal>
  );
}
