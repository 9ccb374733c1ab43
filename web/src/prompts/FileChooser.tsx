// The page's open and save chooser: browses this machine through the fs
// plug-in and answers absolute paths (null when dismissed), as the native
// picker would.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { File, Folder } from 'lucide-react';
import { fs, path as paths } from '../bridge';
import { useModalFocus } from '../components/useModalFocus';
import {
  baseName,
  breadcrumbs,
  joinPath,
  parentOf,
  startingPoint,
  visibleEntries,
  type ChooserEntry,
} from './chooserModel';
import type { DialogRequest } from './prompts';

async function isFolder(target: string): Promise<boolean | null> {
  try {
    return (await fs.stat(target)).isDirectory;
  } catch {
    return null;
  }
}

async function listFolder(folder: string): Promise<ChooserEntry[]> {
  const listed = await fs.readDir(folder);
  // A link's kind is that of what it points to.
  return Promise.all(
    listed.map(async (e) => ({
      name: e.name,
      isDirectory: e.isSymlink ? (await isFolder(joinPath(folder, e.name))) === true : e.isDirectory,
    })),
  );
}

function defaultTitle(request: DialogRequest): string {
  if (request.command === 'save') return 'Save File';
  return request.directory ? 'Select Folder' : 'Open File';
}

function OverwriteQuestion({ name, onAnswer }: { name: string; onAnswer: (replace: boolean) => void }) {
  const root = useRef<HTMLDivElement>(null);
  useModalFocus(root, { onEscape: () => onAnswer(false) });
  return (
    <div className="prompt-backdrop">
      <div ref={root} tabIndex={-1} role="alertdialog" aria-modal="true" className="prompt-panel prompt-warning" data-prompt="overwrite">
        <p className="prompt-message">{`A file named “${name}” already exists. Do you want to replace it?`}</p>
        <div className="prompt-buttons">
          <button type="button" onClick={() => onAnswer(false)}>
            Cancel
          </button>
          <button type="button" className="btn-action" onClick={() => onAnswer(true)}>
            Replace
          </button>
        </div>
      </div>
    </div>
  );
}

export function FileChooser({ request, onAnswer }: { request: DialogRequest; onAnswer: (value: unknown) => void }) {
  const root = useRef<HTMLDivElement>(null);
  const saving = request.command === 'save';
  const foldersOnly = !saving && request.directory;
  const [folder, setFolder] = useState<string | null>(null);
  const [entries, setEntries] = useState<ChooserEntry[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<string[]>([]);
  const [showHidden, setShowHidden] = useState(false);
  const [filterIndex, setFilterIndex] = useState(0);
  const [location, setLocation] = useState('');
  const [saveName, setSaveName] = useState('');
  const [overwrite, setOverwrite] = useState<string | null>(null);
  useModalFocus(root, { onEscape: () => onAnswer(null) });

  const filter = request.filters[filterIndex] ?? null;

  const open = useCallback(async (target: string) => {
    setFolder(target);
    setLocation(target);
    setSelected([]);
    setError(null);
    try {
      setEntries(await listFolder(target));
    } catch (failure) {
      setEntries([]);
      setError(`Cannot read ${target}: ${String(failure)}`);
    }
  }, []);

  useEffect(() => {
    let cancelled = false;
    void (async () => {
      const home = await paths.homeDir().catch(() => '/');
      const isDir = request.defaultPath ? (await isFolder(request.defaultPath)) === true : false;
      const start = startingPoint(request.defaultPath, isDir, home);
      if (cancelled) return;
      await open(start.folder);
      if (saving) setSaveName(start.name);
      else if (start.name) setSelected([start.name]);
    })();
    return () => {
      cancelled = true;
    };
  }, [open, request.defaultPath, saving]);

  const shown = visibleEntries(entries, { showHidden, filter, foldersOnly });
  const current = folder ?? '/';

  const answerPaths = (chosen: string[]) => onAnswer(request.multiple ? chosen : chosen[0]);

  const save = async (name: string) => {
    const target = joinPath(current, name);
    if ((await isFolder(target)) === true) return open(target);
    if (await fs.exists(target).catch(() => false)) return setOverwrite(target);
    onAnswer(target);
  };

  const accept = async () => {
    if (saving) {
      if (saveName.trim() !== '') await save(saveName.trim());
      return;
    }
    const picked = selected.map((name) => joinPath(current, name));
    if (foldersOnly) return answerPaths(picked.length > 0 ? picked : [current]);
    const folders = shown.filter((e) => e.isDirectory && selected.includes(e.name));
    if (folders.length > 0 && picked.length === 1) return open(picked[0]);
    const files = picked.filter((p) => !folders.some((f) => joinPath(current, f.name) === p));
    if (files.length > 0) answerPaths(files);
  };

  const choose = (entry: ChooserEntry) => {
    if (request.multiple) {
      setSelected((s) => (s.includes(entry.name) ? s.filter((n) => n !== entry.name) : [...s, entry.name]));
    } else {
      setSelected([entry.name]);
    }
    if (saving && !entry.isDirectory) setSaveName(entry.name);
  };

  const activate = (entry: ChooserEntry) => {
    const target = joinPath(current, entry.name);
    if (entry.isDirectory) return void open(target);
    if (saving) return void save(entry.name);
    answerPaths([target]);
  };

  const goTo = async () => {
    const typed = location.trim();
    if (typed === '') return;
    const target = joinPath(current, typed);
    const kind = await isFolder(target);
    if (kind === true) return open(target);
    if (kind === false && !foldersOnly) return saving ? save(target) : answerPaths([target]);
    if (kind === null && saving && (await isFolder(parentOf(target))) === true) {
      await open(parentOf(target));
      return setSaveName(baseName(target));
    }
    setError(`No such folder${foldersOnly ? '' : ' or file'}: ${target}`);
  };

  const onLocationKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void goTo();
    }
  };

  const acceptLabel = saving ? 'Save' : foldersOnly ? 'Select' : 'Open';
  const canAccept = saving ? saveName.trim() !== '' : foldersOnly || selected.length > 0;

  return (
    <div className="prompt-backdrop">
      <div
        ref={root}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-label={request.title || defaultTitle(request)}
        className="prompt-panel prompt-chooser"
        data-prompt="chooser"
      >
        <h2 className="prompt-title">{request.title && request.title !== 'Quellstone' ? request.title : defaultTitle(request)}</h2>
        <nav className="chooser-crumbs" aria-label="Folder">
          {breadcrumbs(current).map((crumb) => (
            <button key={crumb.path} type="button" onClick={() => void open(crumb.path)}>
              {crumb.label}
            </button>
          ))}
        </nav>
        <div className="chooser-row">
          <input
            aria-label="Location"
            value={location}
            onChange={(e) => setLocation(e.target.value)}
            onKeyDown={onLocationKey}
            spellCheck={false}
          />
          <button type="button" onClick={() => void goTo()}>
            Go
          </button>
          <label className="chooser-hidden">
            <input type="checkbox" checked={showHidden} onChange={(e) => setShowHidden(e.target.checked)} /> Show hidden
          </label>
        </div>
        {error && (
          <p className="chooser-error" role="alert">
            {error}
          </p>
        )}
        <ul className="chooser-list" aria-label="Entries">
          {shown.map((entry) => (
            <li key={entry.name}>
              <button
                type="button"
                aria-pressed={selected.includes(entry.name)}
                className={selected.includes(entry.name) ? 'chooser-entry chooser-selected' : 'chooser-entry'}
                onClick={() => choose(entry)}
                onDoubleClick={() => activate(entry)}
              >
                {entry.isDirectory ? <Folder size={16} aria-hidden="true" /> : <File size={16} aria-hidden="true" />}
                <span>{entry.name}</span>
              </button>
            </li>
          ))}
        </ul>
        {saving && (
          <label className="chooser-row">
            Name
            <input aria-label="Name" value={saveName} onChange={(e) => setSaveName(e.target.value)} data-autofocus />
          </label>
        )}
        <div className="prompt-buttons">
          {request.filters.length > 0 && (
            <select aria-label="File type" value={filterIndex} onChange={(e) => setFilterIndex(Number(e.target.value))}>
              {request.filters.map((f, i) => (
                <option key={f.name + i} value={i}>
                  {f.name}
                </option>
              ))}
            </select>
          )}
          <button type="button" onClick={() => onAnswer(null)}>
            Cancel
          </button>
          <button type="button" className="btn-action" disabled={!canAccept} onClick={() => void accept()}>
            {acceptLabel}
          </button>
        </div>
      </div>
      {overwrite && (
        <OverwriteQuestion
          name={baseName(overwrite)}
          onAnswer={(replace) => {
            const target = overwrite;
            setOverwrite(null);
            if (replace) onAnswer(target);
          }}
        />
      )}
    </div>
  );
}
