// The page bridge: every road from the screens to the native side.
//
//   invoke(cmd, args = {})   a command's JSON result; rejects with its error
//                            value (a plain text for the application's commands)
//   listen(event, handler)   handler({event, payload, id}) per delivery;
//                            resolves to the function that removes it
//   emit(event, payload)     an event to every listener ("plugin:event|emit")
//   deployment()             the deployment values delivered with the page
//   answerRequests(handler), onConnection(listener), connection()
//                            serve mode: requests that need a person (transport.ts)
//   convertFileSrc(path)     the asset-scheme address of a local file
//   app, store, dialog, fs, path, os, opener, notification, authSession,
//   secureStorage            the plug-in calls (see plugins.ts)
import { pageBridge } from './page';
import { pluginApis } from './plugins';

export type { NativeEvent, EventCallback, UnlistenFn, PageRequest, RequestHandler, ConnectionState } from './transport';
export type {
  DirEntry,
  FileInfo,
  WatchChange,
  WatchOptions,
  OpenDialogOptions,
  SaveDialogOptions,
  MessageOptions,
  AskOptions,
  ConfirmOptions,
  NotificationOptions,
  StoreOptions,
} from './plugins';
export { Store } from './plugins';

export const invoke = pageBridge.invoke;
export const listen = pageBridge.listen;
export const emit = pageBridge.emit;
export const deployment = pageBridge.deployment;
/** Serve mode: the page's answers to the native side's requests, and the state of its socket. */
export const answerRequests = pageBridge.answerRequests;
export const onConnection = pageBridge.onConnection;
export const connection = pageBridge.connection;
export const transport = (): 'window' | 'serve' => (pageBridge.channel() === 'http' ? 'serve' : 'window');

interface PageFacts {
  __QUELL_OS__?: { type?: unknown };
  __QUELL_FILE_URL__?: (path: string, scheme?: string) => string;
}

const facts = globalThis as unknown as PageFacts;

/** The address under which the web view would load a local file. */
export function convertFileSrc(path: string, protocol = 'asset'): string {
  if (typeof facts.__QUELL_FILE_URL__ === 'function') return facts.__QUELL_FILE_URL__(path, protocol);
  return `${protocol}://localhost/${encodeURIComponent(path)}`;
}

export const { app, store, dialog, fs, path, os, opener, notification, authSession, secureStorage } = pluginApis(
  pageBridge,
  () => facts.__QUELL_OS__,
);
