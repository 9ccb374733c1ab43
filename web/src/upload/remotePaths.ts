// Remote folder paths as the upload screen builds them.

/** "/" + name in the root, folder + "/" + name elsewhere. */
export function remoteChildPath(folder: string, name: string): string {
  return folder === '/' ? `/${name}` : `${folder}/${name}`;
}

/** The parent folder: the last non-empty part dropped ("/" when none is left). */
export function remoteParent(path: string): string {
  const parts = path.split('/').filter((part) => part !== '');
  parts.pop();
  return `/${parts.join('/')}`;
}
