// Typed calls of the shell's plug-ins and core areas, as the screens use
// them. Each wrapper sends "plugin:<id>|<command>" with the arguments
// below and rejects with the plug-in's error text.
//
//   app          getVersion() → "4.2.0"; getName(); getIdentifier()
//   store        load(path, {autoSave?, defaults?}) → Store; getStore(path)
//                → Store | null. A Store (by its resource id) has get(key)
//                (undefined when absent), set, has, delete, keys, values,
//                entries, length, clear, reset, reload, save and close.
//   dialog       message(text, {title?, kind?, okLabel?}) → the button label;
//                ask / confirm(text, {title?, kind?, …labels}) → boolean;
//                open({directory?, multiple?, title?, defaultPath?, filters?})
//                → path | paths | null; save({title?, defaultPath?, filters?})
//   fs           readDir(path) → [{name, isDirectory, isFile, isSymlink}];
//                stat(path) → FileInfo (times as Date or null); exists(path);
//                mkdir(path, {recursive?}); rename(old, new);
//                remove(path, {recursive?}); writeFile(path, bytes, {append?});
//                watch(paths, onChanges, {recursive?, delayMs? = 2000})
//                → a function that stops the watch; onChanges receives the
//                changes [{kind, path}] seen since the last call.
//   path         homeDir, documentDir, desktopDir, downloadDir, appDataDir
//                → absolute path; join(...parts); dirname(path); basename(path)
//   os           type() → "linux" …, synchronous; throws when the page was
//                given no operating-system facts
//   opener       openUrl(url); openPath(path); revealItemInDir(path)
//   notification isPermissionGranted(); requestPermission() → "granted" |
//                "denied" | "default"; sendNotification(title | {title, body?, icon?})
//   authSession  start({authUrl, callbackUrlScheme}) → the callback URL
//   secureStorage save(account, password); read(account) → text | null;
//                remove(account)
import type { Bridge, UnlistenFn } from './transport';

type Calls = Pick<Bridge, 'invoke' | 'listen'>;

export interface StoreOptions {
  autoSave?: boolean | number;
  defaults?: Record<string, unknown>;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: Date | null;
  atime: Date | null;
  birthtime: Date | null;
  readonly: boolean;
  mode: number;
  uid: number;
  gid: number;
}

export interface WatchChange {
  kind: string;
  path: string;
}

export interface WatchOptions {
  recursive?: boolean;
  delayMs?: number;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type DialogKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
  title?: string;
  kind?: DialogKind;
  okLabel?: string;
}

export interface AskOptions {
  title?: string;
  kind?: DialogKind;
  yesLabel?: string;
  noLabel?: string;
}

export interface ConfirmOptions {
  title?: string;
  kind?: DialogKind;
  okLabel?: string;
  cancelLabel?: string;
}

export interface NotificationOptions {
  title: string;
  body?: string;
  icon?: string;
}

export class Store {
  constructor(
    private readonly calls: Calls,
    readonly rid: number,
  ) {}

  private call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return this.calls.invoke<T>(`plugin:store|${command}`, { rid: this.rid, ...args });
  }

  async get<T>(key: string): Promise<T | undefined> {
    const found = await this.call<{ exists: boolean; value: T }>('get', { key });
    return found.exists ? found.value : undefined;
  }
  async set(key: string, value: unknown): Promise<void> {
    await this.call<null>('set', { key, value });
  }
  has(key: string): Promise<boolean> {
    return this.call<boolean>('has', { key });
  }
  delete(key: string): Promise<boolean> {
    return this.call<boolean>('delete', { key });
  }
  keys(): Promise<string[]> {
    return this.call<string[]>('keys');
  }
  values<T = unknown>(): Promise<T[]> {
    return this.call<T[]>('values');
  }
  entries<T = unknown>(): Promise<Array<[string, T]>> {
    return this.call<Array<[string, T]>>('entries');
  }
  length(): Promise<number> {
    return this.call<number>('length');
  }
  async clear(): Promise<void> {
    await this.call<null>('clear');
  }
  async reset(): Promise<void> {
    await this.call<null>('reset');
  }
  async reload(): Promise<void> {
    await this.call<null>('reload');
  }
  async save(): Promise<void> {
    await this.call<null>('save');
  }
  async close(): Promise<void> {
    await this.calls.invoke<null>('plugin:resources|close', { rid: this.rid });
  }
}

function toDate(ms: unknown): Date | null {
  return typeof ms === 'number' ? new Date(ms) : null;
}

/** Standard base64 of raw bytes, as the fs plug-in takes them. */
export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

let watchCount = 0;

export function pluginApis(calls: Calls, osFacts: () => { type?: unknown } | undefined) {
  const invoke = calls.invoke;
  const nothing = () => undefined;

  const app = {
    getVersion: () => invoke<string>('plugin:app|version'),
    getName: () => invoke<string>('plugin:app|name'),
    getIdentifier: () => invoke<string>('plugin:app|identifier'),
  };

  const store = {
    async load(path: string, options: StoreOptions = {}): Promise<Store> {
      return new Store(calls, await invoke<number>('plugin:store|load', { path, options }));
    },
    async getStore(path: string): Promise<Store | null> {
      const rid = await invoke<number | null>('plugin:store|get_store', { path });
      return rid === null ? null : new Store(calls, rid);
    },
  };

  const dialog = {
    message: (message: string, options: MessageOptions = {}) =>
      invoke<string>('plugin:dialog|message', {
        message,
        title: options.title,
        kind: options.kind,
        okButtonLabel: options.okLabel,
      }),
    ask: (message: string, options: AskOptions = {}) =>
      invoke<boolean>('plugin:dialog|ask', {
        message,
        title: options.title,
        kind: options.kind,
        yesButtonLabel: options.yesLabel,
        noButtonLabel: options.noLabel,
      }),
    confirm: (message: string, options: ConfirmOptions = {}) =>
      invoke<boolean>('plugin:dialog|confirm', {
        message,
        title: options.title,
        kind: options.kind,
        okButtonLabel: options.okLabel,
        cancelButtonLabel: options.cancelLabel,
      }),
    open: (options: OpenDialogOptions = {}) =>
      invoke<string | string[] | null>('plugin:dialog|open', { options }),
    save: (options: SaveDialogOptions = {}) => invoke<string | null>('plugin:dialog|save', { options }),
  };

  const fs = {
    readDir: (path: string) => invoke<DirEntry[]>('plugin:fs|read_dir', { path }),
    async stat(path: string): Promise<FileInfo> {
      const info = await invoke<Omit<FileInfo, 'mtime' | 'atime' | 'birthtime'> & Record<string, unknown>>(
        'plugin:fs|stat',
        { path },
      );
      return { ...info, mtime: toDate(info.mtime), atime: toDate(info.atime), birthtime: toDate(info.birthtime) };
    },
    exists: (path: string) => invoke<boolean>('plugin:fs|exists', { path }),
    mkdir: (path: string, options: { recursive?: boolean } = {}) =>
      invoke<null>('plugin:fs|mkdir', { path, options }).then(nothing),
    rename: (oldPath: string, newPath: string) => invoke<null>('plugin:fs|rename', { oldPath, newPath }).then(nothing),
    remove: (path: string, options: { recursive?: boolean } = {}) =>
      invoke<null>('plugin:fs|remove', { path, options }).then(nothing),
    writeFile: (path: string, data: Uint8Array, options: { append?: boolean } = {}) =>
      invoke<null>('plugin:fs|write_file', { path, data: toBase64(data), options }).then(nothing),
    async watch(
      paths: string | string[],
      onChanges: (changes: WatchChange[]) => void,
      options: WatchOptions = {},
    ): Promise<UnlistenFn> {
      // The changes arrive as an event of the page's own naming: listen first.
      const event = `quell-fs-watch-${Date.now().toString(36)}-${++watchCount}`;
      const unlisten = await calls.listen<{ rid: number; events: WatchChange[] }>(event, (e) =>
        onChanges(e.payload.events),
      );
      let rid: number;
      try {
        rid = await invoke<number>('plugin:fs|watch', {
          paths: Array.isArray(paths) ? paths : [paths],
          options: { recursive: options.recursive ?? false, delayMs: options.delayMs ?? 2000 },
          event,
        });
      } catch (error) {
        await unlisten();
        throw error;
      }
      return async () => {
        await unlisten();
        await invoke<null>('plugin:resources|close', { rid });
      };
    },
  };

  const directory = (name: string) => () => invoke<string>('plugin:path|resolve_directory', { directory: name });
  const path = {
    homeDir: directory('home'),
    documentDir: directory('document'),
    desktopDir: directory('desktop'),
    downloadDir: directory('download'),
    appDataDir: directory('appData'),
    join: (...paths: string[]) => invoke<string>('plugin:path|join', { paths }),
    dirname: (path: string) => invoke<string>('plugin:path|dirname', { path }),
    basename: (path: string, ext?: string) => invoke<string>('plugin:path|basename', { path, ext }),
  };

  const os = {
    type(): string {
      const type = osFacts()?.type;
      if (typeof type !== 'string' || type === '') throw new Error('the operating-system type was not delivered with the page');
      return type;
    },
  };

  const opener = {
    openUrl: (url: string) => invoke<null>('plugin:opener|open_url', { url }).then(nothing),
    openPath: (path: string) => invoke<null>('plugin:opener|open_path', { path }).then(nothing),
    revealItemInDir: (path: string) => invoke<null>('plugin:opener|reveal_item_in_dir', { paths: [path] }).then(nothing),
  };

  const notification = {
    isPermissionGranted: () => invoke<boolean>('plugin:notification|is_permission_granted'),
    requestPermission: () => invoke<'granted' | 'denied' | 'default'>('plugin:notification|request_permission'),
    sendNotification(options: string | NotificationOptions): void {
      const sent = typeof options === 'string' ? { title: options } : options;
      invoke<null>('plugin:notification|notify', { options: sent }).catch((error: unknown) =>
        console.error('🔔 Notification failed:', error),
      );
    },
  };

  const authSession = {
    start: (options: { authUrl: string; callbackUrlScheme: string }) =>
      invoke<string>('plugin:auth-session|start', options),
  };

  const secureStorage = {
    save: (account: string, password: string) =>
      invoke<null>('plugin:secure-storage|save', { account, password }).then(nothing),
    read: (account: string) => invoke<string | null>('plugin:secure-storage|read', { account }),
    remove: (account: string) => invoke<null>('plugin:secure-storage|delete', { account }).then(nothing),
  };

  return { app, store, dialog, fs, path, os, opener, notification, authSession, secureStorage };
}
