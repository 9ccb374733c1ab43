// Batch transfers of the upload screen, one native call per selected item:
// count the whole selection first (for the overall percentage), then send
// the items in selection order. The loop belongs to the page, not to the
// screen: it goes on when the tab is left. Stop marks the batch token; the
// loop looks at it before every item.
import type { PaneEntry } from '../components/filePaneText';
import type { ConnectionForm } from './credentials';
import { dialog, errorText, fs, invoke, joinLocal } from './native';
import { remoteChildPath } from './remotePaths';
import { type BatchToken, type FileEntry, transferStore } from './transferStore';

export interface TransferSettings {
  conflictAction: string;
  uploadSpeedLimit: number;
  downloadSpeedLimit: number;
}

interface Tally {
  bytes: number;
  count: number;
  files: Array<{ name: string; size: number }>;
}

const emptyTally = (): Tally => ({ bytes: 0, count: 0, files: [] });
const oneFile = (name: string, size: number): Tally => ({ bytes: size, count: 1, files: [{ name, size }] });

function add(into: Tally, from: Tally): void {
  into.bytes += from.bytes;
  into.count += from.count;
  into.files.push(...from.files);
}

async function localSize(path: string): Promise<number> {
  try {
    return (await fs.stat(path)).size ?? 0;
  } catch (error) {
    console.warn('Stat failed', path, error);
    return 0;
  }
}

/** Every file below a local folder with its size; what cannot be read counts as nothing. */
export async function walkLocal(folder: string): Promise<Tally> {
  const tally = emptyTally();
  let listing;
  try {
    listing = await fs.readDir(folder);
  } catch (error) {
    console.warn('Scan failed', folder, error);
    return tally;
  }
  for (const item of listing) {
    const path = await joinLocal(folder, item.name);
    add(tally, item.isDirectory ? await walkLocal(path) : oneFile(item.name, await localSize(path)));
  }
  return tally;
}

/** Every file below a remote folder with its listed size. */
export async function walkRemote(folder: string): Promise<Tally> {
  const tally = emptyTally();
  let listing: FileEntry[];
  try {
    listing = await invoke<FileEntry[]>('list_ftp_files', { path: folder });
  } catch (error) {
    console.warn('Remote scan failed', folder, error);
    return tally;
  }
  for (const entry of listing) {
    if (entry.is_dir) add(tally, await walkRemote(remoteChildPath(folder, entry.name)));
    else add(tally, oneFile(entry.name, entry.size));
  }
  return tally;
}

function begin(message: string): BatchToken {
  transferStore.log(message, 'info');
  const token = transferStore.startBatch();
  transferStore.reset();
  transferStore.isActive = true;
  transferStore.emitChange();
  return token;
}

function setTotals(tally: Tally): void {
  for (const file of tally.files) transferStore.activeBatchSizes[file.name] = file.size;
  transferStore.totalBytes = tally.bytes;
  transferStore.batchStatus = { active: true, totalItems: tally.count, currentItemIndex: 1 };
  transferStore.emitChange();
}

function announce(name: string): void {
  transferStore.currentProgress = { percentage: 0, speed: 'Starting...', filename: name };
  transferStore.emitChange();
}

/** The end of a batch; a stopped batch overtaken by a newer one leaves the store to it. */
function finish(token: BatchToken): void {
  if (transferStore.isCurrentBatch(token)) transferStore.reset();
}

function uploadArgs(localPath: string, isDirectory: boolean, remotePath: string, form: ConnectionForm, settings: TransferSettings) {
  return {
    localPath,
    remoteTarget: remotePath,
    isDirectory,
    conflictAction: settings.conflictAction,
    host: form.host,
    port: Number(form.port),
    username: form.username,
    password: form.password,
    tlsMode: form.tlsMode,
    speedLimitMbps: settings.uploadSpeedLimit,
  };
}

export interface UploadRequest {
  names: string[];
  entries: readonly PaneEntry[];
  localPath: string;
  remotePath: string;
  form: ConnectionForm;
  settings: TransferSettings;
}

/** The " Upload (n)" button: the local selection into the remote folder. */
export async function uploadSelection({ names, entries, localPath, remotePath, form, settings }: UploadRequest): Promise<void> {
  const token = begin(`Preparing upload for ${names.length} items...`);
  const items: Array<{ entry: PaneEntry; path: string }> = [];
  const tally = emptyTally();
  for (const name of names) {
    const entry = entries.find((e) => e.name === name);
    if (!entry) continue;
    const path = await joinLocal(localPath, name);
    items.push({ entry, path });
    add(tally, entry.is_dir ? await walkLocal(path) : oneFile(name, await localSize(path)));
  }
  setTotals(tally);
  transferStore.log(`Starting batch: ${tally.count} files total`, 'info');

  for (const { entry, path } of items) {
    if (token.stopped) {
      transferStore.log('Upload cancelled by user', 'error');
      break;
    }
    announce(entry.name);
    try {
      await invoke('upload_file_ftp', uploadArgs(path, entry.is_dir, remotePath, form, settings));
      transferStore.log(`Uploaded: ${entry.name}`, 'success');
    } catch (failure) {
      const text = errorText(failure);
      // A call that ends after Stop is the cancel, whatever its text.
      if (text.includes('cancelled') || token.stopped) {
        transferStore.log('Upload cancelled by user', 'error');
        break;
      }
      transferStore.log(`Error uploading ${entry.name}: ${text}`, 'error');
    }
  }
  finish(token);
}

/** The desktop " Upload..." menu: one file or folder picked outside the panes. */
export async function uploadPicked(
  directory: boolean,
  remotePath: string,
  form: ConnectionForm,
  settings: TransferSettings,
): Promise<void> {
  let picked: string | string[] | null;
  try {
    picked = await dialog.open({ directory, multiple: false, title: 'Select Item to Upload' });
  } catch (failure) {
    transferStore.log(`Selection Error: ${errorText(failure)}`, 'error');
    return;
  }
  const path = Array.isArray(picked) ? picked[0] : picked;
  if (!path) return;
  const name = path.split(/[/\\]/).pop() || (directory ? 'folder' : 'file');
  const token = begin(`Analyzing ${name}...`);
  try {
    let tally: Tally;
    if (directory) {
      tally = await walkLocal(path);
      transferStore.log(`Uploading folder: ${tally.count} files (${Math.round(tally.bytes / 1024)} KB)`, 'info');
    } else {
      tally = oneFile(name, await localSize(path));
    }
    setTotals(tally);
    await invoke('upload_file_ftp', uploadArgs(path, directory, remotePath, form, settings));
    transferStore.log(`Uploaded: ${name}`, 'success');
  } catch (failure) {
    transferStore.log(`Selection Error: ${errorText(failure)}`, 'error');
  } finally {
    finish(token);
  }
}

export interface DownloadRequest {
  names: string[];
  entries: readonly FileEntry[];
  localPath: string;
  remotePath: string;
  settings: TransferSettings;
}

/** The " Download (n)" button: the remote selection into the local folder. */
export async function downloadSelection({ names, entries, localPath, remotePath, settings }: DownloadRequest): Promise<void> {
  const token = begin(`Preparing download for ${names.length} items...`);
  const items: FileEntry[] = [];
  const tally = emptyTally();
  for (const name of names) {
    const entry = entries.find((e) => e.name === name);
    if (!entry) continue;
    items.push(entry);
    add(tally, entry.is_dir ? await walkRemote(remoteChildPath(remotePath, name)) : oneFile(name, entry.size));
  }
  setTotals(tally);
  transferStore.log(`Starting batch download: ${tally.count} files total`, 'info');

  for (const entry of items) {
    if (token.stopped) break;
    announce(entry.name);
    try {
      await invoke('ftp_download', {
        remotePath: remoteChildPath(remotePath, entry.name),
        localTargetDir: localPath,
        isDir: entry.is_dir,
        speedLimitMbps: settings.downloadSpeedLimit,
      });
      transferStore.log(`Downloaded: ${entry.name}`, 'success');
    } catch (failure) {
      const text = errorText(failure);
      transferStore.log(`Error downloading ${entry.name}: ${text}`, 'error');
      if (text.includes('cancelled') || token.stopped) break;
    }
  }
  finish(token);
}
