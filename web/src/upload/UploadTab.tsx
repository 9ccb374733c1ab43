// The upload screen: the connection to the firm's server, a local and a
// remote pane with their single-item operations, and the footer with the
// running batch and the log. The batch itself lives in the transfer store
// and outlives the screen.
import { ArrowLeft, ClipboardPaste, CloudUpload, FolderPlus, Scissors, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { detectMobile } from '../app/tabs';
import { DeleteConfirmDialog } from '../components/DeleteConfirmDialog';
import { FilePane, type SortConfig } from '../components/FilePane';
import type { PaneEntry } from '../components/filePaneText';
import { type LightboxItem, MediaLightbox } from '../components/MediaLightbox';
import { mediaKind } from '../components/mediaKind';
import { NameDialog } from '../components/NameDialog';
import { readJson, readText, writeText } from '../session/localStore';
import type { Theme } from '../theme/theme';
import { type TransferSettings, downloadSelection, uploadPicked, uploadSelection } from './batch';
import { ConnectionBar, ConnectionFormLayer } from './ConnectionPanel';
import { type ConnectionForm, readStoredCredentials, saveConnection } from './credentials';
import { type LocalEntry, readLocalEntries } from './localEntries';
import { errorText, firmFtpHost, invoke, joinLocal, listen, osType, path as paths } from './native';
import { type PaneType, childPathOn, deleteOn, makeFolderOn, renameOn } from './paneSides';
import { remoteChildPath, remoteParent } from './remotePaths';
import { DEFAULT_SORT, parseSort, sortEntries } from './sortEntries';
import { type FileEntry, LOG_STORAGE_KEY, transferStore } from './transferStore';
import { ActionButton, ExternalUploadMenu, QuickAccessSelect } from './PaneActions';
import { type QuickPlace, quickAccessPlaces } from './quickAccess';
import { UploadFooter } from './UploadFooter';

export interface UploadTabProps extends TransferSettings {
  theme: Theme;
  darkMode?: boolean;
}

interface Clipboard {
  entries: PaneEntry[];
  source: string;
  type: PaneType;
}

const FIRM_PORT = '4001';
const FIRM_MODE = 'explicit';
const KEEP_ALIVE_MS = 5_000;
const RECONNECT_DELAY_MS = 500;
const LAST_LOCAL_PATH_KEY = 'uploadTab_lastLocalPath';
const SORT_KEYS: Record<PaneType, string> = { local: 'uploadTab_localSort', remote: 'uploadTab_remoteSort' };

function connectArgs(form: ConnectionForm) {
  return { host: form.host, port: Number(form.port), username: form.username, password: form.password, tlsMode: form.tlsMode };
}

function storedSort(type: PaneType): SortConfig {
  return parseSort(readJson(SORT_KEYS[type])) ?? DEFAULT_SORT;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

export function UploadTab({ theme, conflictAction, uploadSpeedLimit, downloadSpeedLimit }: UploadTabProps) {
  const firmHost = useMemo(firmFtpHost, []);
  const [isMobile, setIsMobile] = useState(false);
  const [platformChecked, setPlatformChecked] = useState(false);
  const [activePane, setActivePane] = useState<PaneType>('local');
  const [showConnectionForm, setShowConnectionForm] = useState(true);
  const [showAdvanced, setShowAdvanced] = useState(false);
  const [showLogs, setShowLogs] = useState(false);
  const [showUploadMenu, setShowUploadMenu] = useState(false);
  const [isConnected, setIsConnected] = useState(false);
  const [isBusy, setIsBusy] = useState(false);
  const [isReconnecting, setIsReconnecting] = useState(false);
  const [connection, setConnection] = useState<ConnectionForm>({
    host: firmHost,
    port: FIRM_PORT,
    username: '',
    password: '',
    tlsMode: FIRM_MODE,
  });
  const [quickAccess, setQuickAccess] = useState<QuickPlace[]>([]);
  const [homePath, setHomePath] = useState('');
  const [localPath, setLocalPath] = useState('');
  const [remotePath, setRemotePath] = useState(transferStore.cachedRemotePath);
  const [localFiles, setLocalFiles] = useState<LocalEntry[]>([]);
  const [remoteFiles, setRemoteFiles] = useState<FileEntry[]>(transferStore.cachedRemoteFiles);
  const [selectedLocal, setSelectedLocal] = useState<string[]>([]);
  const [selectedRemote, setSelectedRemote] = useState<string[]>([]);
  const [localSort, setLocalSort] = useState<SortConfig>(DEFAULT_SORT);
  const [remoteSort, setRemoteSort] = useState<SortConfig>(DEFAULT_SORT);
  const [nameDialog, setNameDialog] = useState<{ open: boolean; mode: 'rename' | 'newfolder'; file: PaneEntry | null; type: PaneType }>({
    open: false,
    mode: 'rename',
    file: null,
    type: 'local',
  });
  const [deleteDialog, setDeleteDialog] = useState<{ open: boolean; count: number; type: PaneType }>({ open: false, count: 0, type: 'local' });
  const [lightbox, setLightbox] = useState<{ siblings: LightboxItem[]; index: number } | null>(null);
  const [videoServerPort, setVideoServerPort] = useState<number | null>(null);
  const [clipboard, setClipboard] = useState<Clipboard | null>(null);
  const [logs, setLogs] = useState(() => [...transferStore.currentLogs]);
  const [batchStatus, setBatchStatus] = useState(transferStore.batchStatus);
  const [globalPercent, setGlobalPercent] = useState(transferStore.currentGlobalPercent);
  const [currentProgress, setCurrentProgress] = useState(transferStore.currentProgress);
  const [storeActive, setStoreActive] = useState(transferStore.isActive);

  // The values async operations read when they finish, not when they began.
  const latest = useRef({ connection, localPath, remotePath, localSort, remoteSort, isConnected, isMobile, homePath });
  latest.current = { connection, localPath, remotePath, localSort, remoteSort, isConnected, isMobile, homePath };
  const started = useRef(false);
  /** A Stop is rebuilding the session; it lists the remote folder itself once that is done. */
  const stopping = useRef(false);
  const log = transferStore.log;

  // --- Panes ---------------------------------------------------------------

  const loadLocal = useCallback(async (folder: string) => {
    try {
      const entries = await readLocalEntries(folder);
      setLocalFiles(sortEntries(entries, latest.current.localSort));
      setSelectedLocal([]);
    } catch (error) {
      log(`Local Error: ${errorText(error)}`, 'error');
    }
  }, [log]);

  const loadRemote = useCallback(async (folder: string) => {
    if (!latest.current.isConnected || transferStore.isActive) return;
    setIsBusy(true);
    try {
      const files = sortEntries(await invoke<FileEntry[]>('list_ftp_files', { path: folder }), latest.current.remoteSort);
      setRemoteFiles(files);
      // The selection survives a reload, but never holds a name the pane no longer shows.
      setSelectedRemote((names) => names.filter((name) => files.some((file) => file.name === name)));
      transferStore.cachedRemoteFiles = files;
      transferStore.cachedRemotePath = folder;
    } catch (error) {
      log(`Remote Error: ${errorText(error)}`, 'error');
    } finally {
      setIsBusy(false);
    }
  }, [log]);

  /** After a successful connect: the root listed into the pane and the store's cache. */
  const openRemoteRoot = useCallback(async () => {
    setRemotePath('/');
    transferStore.cachedRemotePath = '/';
    const files = sortEntries(await invoke<FileEntry[]>('list_ftp_files', { path: '/' }), latest.current.remoteSort);
    setRemoteFiles(files);
    transferStore.cachedRemoteFiles = files;
  }, []);

  const markConnected = useCallback(() => {
    setIsConnected(true);
    latest.current.isConnected = true;
    setShowConnectionForm(false);
    setShowLogs(false);
  }, []);

  const autoConnect = useCallback(
    async (username: string, password: string) => {
      log('Auto-connecting...', 'info');
      setIsBusy(true);
      try {
        await invoke('connect_ftp', { host: firmHost, port: Number(FIRM_PORT), username, password, tlsMode: FIRM_MODE });
        markConnected();
        await openRemoteRoot();
        log('Auto-connected successfully.', 'success');
      } catch (error) {
        log(`Auto-connect failed: ${errorText(error)}`, 'error');
      } finally {
        setIsBusy(false);
      }
    },
    [firmHost, log, markConnected, openRemoteRoot],
  );

  // --- Start ---------------------------------------------------------------

  useEffect(() => {
    setIsMobile(detectMobile(osType, navigator.userAgent, navigator.maxTouchPoints ?? 0));
    setPlatformChecked(true);
  }, []);

  useEffect(() => {
    if (!platformChecked) return;
    invoke<number>('get_video_server_port')
      .then(setVideoServerPort)
      .catch(() => {});
  }, [platformChecked]);

  useEffect(() => {
    if (!platformChecked) return undefined;
    let wasActive = transferStore.batchStatus.active;
    const copy = () => {
      setLogs([...transferStore.currentLogs]);
      setBatchStatus(transferStore.batchStatus);
      setGlobalPercent(transferStore.currentGlobalPercent);
      setCurrentProgress(transferStore.currentProgress);
      setStoreActive(transferStore.isActive);
      setIsBusy(transferStore.isActive);
      const active = transferStore.batchStatus.active;
      if (wasActive && !active) {
        // The batch ended: both panes afresh, both selections gone.
        void loadLocal(latest.current.localPath);
        // Right after a Stop the cancelled transfer still holds the connection: listing now would only fail as busy.
        if (latest.current.isConnected && !stopping.current) void loadRemote(latest.current.remotePath);
        setSelectedLocal([]);
        setSelectedRemote([]);
      }
      wasActive = active;
    };
    copy();
    const unsubscribe = transferStore.subscribe(copy);
    let gone = false;
    let unlisten: (() => void | Promise<void>) | null = null;
    listen('logged-out', () => {
      setIsConnected(false);
      latest.current.isConnected = false;
      setRemoteFiles([]);
      setRemotePath('/');
      log('Disconnected due to inactivity.', 'error');
      setShowConnectionForm(true);
    })
      .then((stop) => {
        if (gone) void stop();
        else unlisten = stop;
      })
      .catch((error) => console.error('Failed to listen for logged-out:', error));
    return () => {
      gone = true;
      unsubscribe();
      if (unlisten) void unlisten();
    };
  }, [platformChecked, isMobile, loadLocal, loadRemote, log]);

  useEffect(() => {
    if (!platformChecked || started.current) return;
    started.current = true;
    const mobile = latest.current.isMobile;
    void (async () => {
      let start = '';
      if (mobile) {
        start = await paths.documentDir().catch(() => '');
      } else {
        const places = await quickAccessPlaces();
        setQuickAccess(places);
        start = readText(LAST_LOCAL_PATH_KEY) || (await paths.homeDir().catch(() => ''));
      }
      setLocalPath(start);
      setHomePath(start);
      latest.current.localPath = start;
      const sorts = { local: storedSort('local'), remote: storedSort('remote') };
      setLocalSort(sorts.local);
      setRemoteSort(sorts.remote);
      latest.current.localSort = sorts.local;
      latest.current.remoteSort = sorts.remote;
      await loadLocal(start);

      const saved = await readStoredCredentials(firmHost);
      // What the photographer typed meanwhile stays.
      setConnection((form) => ({ ...form, username: form.username || saved.username, password: form.password || saved.password }));

      let held = false;
      try {
        held = await invoke<boolean>('is_connected');
      } catch (error) {
        console.error('is_connected failed:', error);
      }
      if (held) {
        markConnected();
        if (!transferStore.isActive) {
          const folder = transferStore.cachedRemotePath;
          try {
            const files = sortEntries(await invoke<FileEntry[]>('list_ftp_files', { path: folder }), sorts.remote);
            setRemoteFiles(files);
            transferStore.cachedRemoteFiles = files;
          } catch (error) {
            console.error('Failed to list the cached remote folder:', error);
          }
        }
      } else if (saved.username !== '' && saved.password !== '') {
        await autoConnect(saved.username, saved.password);
      }
    })();
  }, [platformChecked, firmHost, loadLocal, markConnected, autoConnect]);

  useEffect(() => {
    if (!isMobile && localPath !== '') writeText(LAST_LOCAL_PATH_KEY, localPath);
  }, [isMobile, localPath]);

  // A dialog open over a held connection keeps the server from dropping it.
  const dialogOpen = nameDialog.open || deleteDialog.open;
  useEffect(() => {
    if (!isConnected || !dialogOpen) return undefined;
    const ping = () => void invoke('keep_alive').catch(() => {});
    ping();
    const timer = window.setInterval(ping, KEEP_ALIVE_MS);
    return () => window.clearInterval(timer);
  }, [isConnected, dialogOpen]);

  // --- Connection ----------------------------------------------------------

  const toggleConnection = async () => {
    if (isConnected) {
      try {
        await invoke('disconnect_ftp');
      } catch {
        return;
      }
      setIsConnected(false);
      latest.current.isConnected = false;
      setRemoteFiles([]);
      setRemotePath('/');
      transferStore.cachedRemoteFiles = [];
      transferStore.cachedRemotePath = '/';
      return;
    }
    setIsBusy(true);
    try {
      await saveConnection(connection);
      await invoke('connect_ftp', connectArgs(connection));
      markConnected();
      await openRemoteRoot();
    } catch (error) {
      log(errorText(error), 'error');
    } finally {
      setIsBusy(false);
    }
  };

  const cancelAndReconnect = async () => {
    stopping.current = true;
    transferStore.stopBatch();
    try {
      await invoke('cancel_upload');
    } catch (error) {
      console.error('cancel_upload failed:', error);
    }
    transferStore.reset();
    log('Cancelled. Reconnecting...', 'info');
    await sleep(RECONNECT_DELAY_MS);
    setIsReconnecting(true);
    try {
      await invoke('connect_ftp', connectArgs(latest.current.connection));
      markConnected();
      const folder = latest.current.remotePath;
      setRemoteFiles(sortEntries(await invoke<FileEntry[]>('list_ftp_files', { path: folder }), latest.current.remoteSort));
      log('Session restored.', 'success');
    } catch {
      log('Could not auto-reconnect.', 'error');
      setRemotePath('/');
    } finally {
      stopping.current = false;
      setIsReconnecting(false);
    }
  };

  // --- Navigation ----------------------------------------------------------

  const showLocal = (folder: string) => {
    setLocalPath(folder);
    latest.current.localPath = folder;
    void loadLocal(folder);
  };

  const openLocal = async (entry: PaneEntry) => showLocal(await joinLocal(localPath, entry.name));

  const localUp = async () => {
    if (isMobile && localPath === homePath) return;
    const parent = await paths.dirname(localPath).catch(() => localPath);
    if (parent !== localPath) showLocal(parent);
  };

  const showRemote = (folder: string) => {
    setRemotePath(folder);
    latest.current.remotePath = folder;
    void loadRemote(folder);
  };

  const openRemote = (entry: PaneEntry) => {
    setSelectedRemote([]);
    showRemote(remoteChildPath(remotePath, entry.name));
  };

  const remoteUp = () => {
    if (remotePath !== '/') showRemote(remoteParent(remotePath));
  };

  const changeSort = (type: PaneType, sort: SortConfig) => {
    writeText(SORT_KEYS[type], JSON.stringify(sort));
    if (type === 'local') {
      setLocalSort(sort);
      latest.current.localSort = sort;
      setLocalFiles((files) => sortEntries(files, sort));
    } else {
      setRemoteSort(sort);
      latest.current.remoteSort = sort;
      setRemoteFiles((files) => sortEntries(files, sort));
    }
  };

  const toggle = (type: PaneType, entry: PaneEntry) => {
    const update = (names: string[]) => (names.includes(entry.name) ? names.filter((n) => n !== entry.name) : [...names, entry.name]);
    if (type === 'local') setSelectedLocal(update);
    else setSelectedRemote(update);
  };

  const reload = (type: PaneType) => (type === 'local' ? loadLocal(localPath) : loadRemote(remotePath));

  // --- Single-item operations ----------------------------------------------

  const cut = (type: PaneType, entries: PaneEntry[]) => {
    setClipboard({ entries, source: type === 'local' ? localPath : remotePath, type });
    const what = entries.length === 1 ? `"${entries[0].name}"` : `${entries.length} items`;
    log(`Cut ${what}. Navigate to destination and paste.`, 'info');
  };

  const paste = async () => {
    if (!clipboard) return;
    const { entries, source, type } = clipboard;
    const target = type === 'local' ? localPath : remotePath;
    setIsBusy(true);
    try {
      let moved = 0;
      for (const entry of entries) {
        const from = await childPathOn(type, source, entry.name);
        const to = await childPathOn(type, target, entry.name);
        if (from === to) continue;
        await renameOn(type, from, to);
        moved += 1;
      }
      if (moved > 0) log(`Moved ${moved} item(s) to ${target}`, 'success');
      setClipboard(null);
    } catch (error) {
      log(`Move Failed: ${errorText(error)}`, 'error');
    } finally {
      setIsBusy(false);
      void reload(type);
    }
  };

  const runDelete = async (type: PaneType) => {
    const connectedAtConfirm = isConnected;
    const names = type === 'local' ? selectedLocal : selectedRemote;
    setIsBusy(true);
    for (const name of names) {
      try {
        let isDir = true;
        if (type === 'remote') {
          if (!connectedAtConfirm || !latest.current.isConnected) break;
          const entry = remoteFiles.find((e) => e.name === name);
          if (!entry) continue;
          isDir = entry.is_dir;
        }
        await deleteOn(type, await childPathOn(type, type === 'local' ? localPath : remotePath, name), isDir);
        log(`Deleted ${type}: ${name}`, 'success');
      } catch (error) {
        log(`Failed to delete ${name}: ${errorText(error)}`, 'error');
      }
    }
    setIsBusy(false);
    if (type === 'local') setSelectedLocal([]);
    else setSelectedRemote([]);
    void reload(type);
  };

  const confirmName = async (name: string) => {
    const { mode, file, type } = nameDialog;
    if (name === '') return;
    const folder = type === 'local' ? localPath : remotePath;
    try {
      if (mode === 'rename') {
        if (!file || name === file.name) return;
        await renameOn(type, await childPathOn(type, folder, file.name), await childPathOn(type, folder, name));
        await reload(type);
        log(`Renamed to ${name}`, 'success');
      } else {
        await makeFolderOn(type, await childPathOn(type, folder, name));
        await reload(type);
        log(`Created folder: ${name}`, 'success');
      }
    } catch (error) {
      log(`Action Failed: ${errorText(error)}`, 'error');
    }
  };

  const preview = async (entry: PaneEntry) => {
    const media = localFiles.filter((file) => !file.is_dir && mediaKind(file.name) !== null);
    const siblings = await Promise.all(media.map(async (file) => ({ file, path: await joinLocal(localPath, file.name) })));
    setLightbox({ siblings, index: Math.max(0, media.findIndex((file) => file.name === entry.name)) });
  };

  // --- Batches -------------------------------------------------------------

  const settings: TransferSettings = { conflictAction, uploadSpeedLimit, downloadSpeedLimit };
  const startUpload = () =>
    void uploadSelection({ names: selectedLocal, entries: localFiles, localPath, remotePath, form: connection, settings });
  const startDownload = () =>
    void downloadSelection({ names: selectedRemote, entries: remoteFiles, localPath, remotePath, settings });
  const startPicked = (directory: boolean) => {
    setShowUploadMenu(false);
    void uploadPicked(directory, remotePath, connection, settings);
  };

  const clearLogs = () => {
    transferStore.currentLogs = [];
    setLogs([]);
    try {
      window.localStorage.removeItem(LOG_STORAGE_KEY);
    } catch {
      // Nothing stored to remove.
    }
    transferStore.emitChange();
  };

  // --- Layout --------------------------------------------------------------

  const iconSize = isMobile ? 20 : 16;
  const button = { disabled: isBusy, isMobile };
  const pasteButton = (type: PaneType) =>
    clipboard?.type === type && (type === 'local' || isConnected) ? (
      <ActionButton
        {...button}
        title={`Paste ${clipboard.entries.length} item(s)`}
        icon={<ClipboardPaste size={iconSize} />}
        fill="#eab308"
        onClick={() => void paste()}
      />
    ) : null;
  const cutButton = (type: PaneType, names: string[], files: PaneEntry[]) =>
    names.length > 1 && (type === 'local' || isConnected) ? (
      <ActionButton
        {...button}
        title={`Cut ${names.length} Items`}
        icon={<Scissors size={iconSize} />}
        onClick={() => cut(type, files.filter((file) => names.includes(file.name)))}
      />
    ) : null;
  const newFolderButton = (type: PaneType, disabled: boolean) => (
    <ActionButton
      {...button}
      disabled={disabled || isBusy}
      title="New Folder"
      icon={<FolderPlus size={iconSize} />}
      onClick={() => setNameDialog({ open: true, mode: 'newfolder', file: null, type })}
    />
  );
  const deleteButton = (type: PaneType, count: number) => (
    <ActionButton
      {...button}
      disabled={count === 0 || isBusy}
      title="Delete"
      icon={<Trash2 size={iconSize} color="#ef4444" />}
      onClick={() => setDeleteDialog({ open: true, count, type })}
    />
  );

  const localActions = (
    <>
      {!isMobile && quickAccess.length > 0 && <QuickAccessSelect places={quickAccess} disabled={isBusy} onChoose={showLocal} />}
      {pasteButton('local')}
      {selectedLocal.length > 0 && isConnected ? (
        <ActionButton
          {...button}
          title="Upload"
          label={` Upload (${selectedLocal.length})`}
          icon={<CloudUpload size={iconSize} />}
          fill={theme.highlight}
          onClick={startUpload}
        />
      ) : (
        !isMobile && (
          <ExternalUploadMenu
            open={showUploadMenu}
            onToggle={() => setShowUploadMenu(!showUploadMenu)}
            onPick={startPicked}
            disabled={!isConnected || isBusy}
            iconSize={iconSize}
            theme={theme}
          />
        )
      )}
      {cutButton('local', selectedLocal, localFiles)}
      {selectedLocal.length === 0 && newFolderButton('local', false)}
      {deleteButton('local', selectedLocal.length)}
    </>
  );
  const remoteActions = (
    <>
      {pasteButton('remote')}
      {selectedRemote.length > 0 && isConnected ? (
        <ActionButton
          {...button}
          title="Download"
          label={` Download (${selectedRemote.length})`}
          icon={<ArrowLeft size={iconSize} />}
          fill="#10b981"
          onClick={startDownload}
        />
      ) : (
        newFolderButton('remote', !isConnected)
      )}
      {cutButton('remote', selectedRemote, remoteFiles)}
      {deleteButton('remote', selectedRemote.length)}
    </>
  );

  const selectedLocalSet = useMemo(() => new Set(selectedLocal), [selectedLocal]);
  const selectedRemoteSet = useMemo(() => new Set(selectedRemote), [selectedRemote]);
  const localPane = (
    <FilePane
      title="Local Device"
      type="local"
      files={localFiles}
      selectedNames={selectedLocalSet}
      onToggleSelect={(entry) => toggle('local', entry)}
      onNav={(entry) => void openLocal(entry)}
      path={localPath}
      onUp={() => void localUp()}
      onRefresh={(folder) => void loadLocal(folder)}
      actions={localActions}
      onRename={(entry) => setNameDialog({ open: true, mode: 'rename', file: entry, type: 'local' })}
      onCut={(entries) => cut('local', entries)}
      theme={theme}
      isSmallScreen={isMobile}
      canGoUp={!(isMobile && localPath === homePath)}
      isLoading={isBusy}
      sortConfig={localSort}
      onSortChange={(sort) => changeSort('local', sort)}
      onPreview={(entry) => void preview(entry)}
    />
  );
  const remotePane = (
    <FilePane
      title="Remote Server"
      type="remote"
      files={remoteFiles}
      selectedNames={selectedRemoteSet}
      onToggleSelect={(entry) => toggle('remote', entry)}
      onNav={openRemote}
      path={remotePath}
      onUp={remoteUp}
      onRefresh={(folder) => void loadRemote(folder)}
      actions={remoteActions}
      onRename={(entry) => setNameDialog({ open: true, mode: 'rename', file: entry, type: 'remote' })}
      onCut={(entries) => cut('remote', entries)}
      isConnected={isConnected}
      theme={theme}
      isSmallScreen={isMobile}
      canGoUp={remotePath !== '/'}
      isLoading={isBusy}
      sortConfig={remoteSort}
      onSortChange={(sort) => changeSort('remote', sort)}
    />
  );

  const panelProps = {
    theme,
    isMobile,
    connection,
    onChange: setConnection,
    isConnected,
    isReconnecting,
    isBusy,
    showForm: showConnectionForm,
    onToggleForm: setShowConnectionForm,
    showAdvanced,
    onToggleAdvanced: () => setShowAdvanced(!showAdvanced),
    onConnectToggle: () => void toggleConnection(),
  };
  const tab = (pane: PaneType, label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={activePane === pane}
      onClick={() => setActivePane(pane)}
      style={{
        flex: 1,
        padding: 12,
        border: 'none',
        borderRadius: 0,
        fontWeight: activePane === pane ? 700 : 400,
        background: activePane === pane ? theme.bg : 'transparent',
        borderBottom: activePane === pane ? `3px solid ${theme.highlight}` : '3px solid transparent',
      }}
    >
      {label}
    </button>
  );

  return (
    <section
      aria-label="Upload"
      data-testid="upload-screen"
      style={{ position: 'relative', display: 'flex', flexDirection: 'column', height: '100%', minHeight: 480, background: theme.bg, color: theme.text }}
    >
      <ConnectionBar {...panelProps} />
      <div style={{ position: 'relative', flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column' }}>
        {showConnectionForm && <ConnectionFormLayer {...panelProps} />}
        {isMobile && (
          <div role="tablist" style={{ display: 'flex', borderBottom: `1px solid ${theme.borderColor}` }}>
            {tab('local', 'Local Files')}
            {tab('remote', 'Server Files')}
          </div>
        )}
        <div style={{ flex: 1, minHeight: 0, display: 'flex', gap: isMobile ? 0 : 8 }}>
          {isMobile ? (
            activePane === 'local' ? localPane : remotePane
          ) : (
            <>
              <div style={{ width: '50%', display: 'flex', minHeight: 0 }}>{localPane}</div>
              <div style={{ width: '50%', display: 'flex', minHeight: 0 }}>{remotePane}</div>
            </>
          )}
        </div>
      </div>
      <UploadFooter
        theme={theme}
        isMobile={isMobile}
        storeActive={storeActive}
        batchStatus={batchStatus}
        totalBytes={transferStore.totalBytes}
        globalPercent={globalPercent}
        currentProgress={currentProgress}
        logs={logs}
        showLogs={showLogs}
        onToggleLogs={() => setShowLogs(!showLogs)}
        onClearLogs={clearLogs}
        onStop={() => void cancelAndReconnect()}
      />
      <NameDialog
        isOpen={nameDialog.open}
        onClose={() => setNameDialog((dialog) => ({ ...dialog, open: false }))}
        onConfirm={(name) => {
          // Enter confirms too: the dialog closes either way.
          setNameDialog((dialog) => ({ ...dialog, open: false }));
          void confirmName(name);
        }}
        title={nameDialog.mode === 'rename' ? 'Rename Item' : 'New Folder'}
        initialValue={nameDialog.mode === 'rename' ? (nameDialog.file?.name ?? '') : ''}
        buttonLabel={nameDialog.mode === 'rename' ? 'Rename' : 'Create'}
        theme={theme}
        isSmallScreen={isMobile}
        mode={nameDialog.mode}
      />
      <DeleteConfirmDialog
        isOpen={deleteDialog.open}
        onClose={() => setDeleteDialog((dialog) => ({ ...dialog, open: false }))}
        onConfirm={() => void runDelete(deleteDialog.type)}
        count={deleteDialog.count}
        context={deleteDialog.type === 'local' ? 'Local Storage' : 'Remote Server'}
        theme={theme}
      />
      {lightbox && (
        <MediaLightbox
          siblings={lightbox.siblings}
          initialIndex={lightbox.index}
          isSmallScreen={isMobile}
          videoServerPort={videoServerPort}
          onClose={() => setLightbox(null)}
        />
      )}
    </section>
  );
}
