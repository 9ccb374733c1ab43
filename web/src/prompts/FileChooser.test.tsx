import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

// A small tree: /home/u holds a folder, a link to a folder and a file; /home/u/locked cannot be read.
const tree: Record<string, Array<{ name: string; isDirectory: boolean; isSymlink: boolean }>> = {
  '/home/u': [
    { name: 'locked', isDirectory: true, isSymlink: false },
    { name: 'shoots', isDirectory: false, isSymlink: true },
    { name: 'list.csv', isDirectory: false, isSymlink: false },
  ],
};
const folders = new Set(['/', '/home', '/home/u', '/home/u/locked', '/home/u/shoots']);

vi.mock('../bridge', () => ({
  path: { homeDir: async () => '/home/u' },
  fs: {
    readDir: async (path: string) => {
      if (path === '/home/u/locked') throw 'Permission denied (os error 13)';
      return tree[path] ?? [];
    },
    stat: async (path: string) => {
      if (folders.has(path)) return { isDirectory: true };
      if (path === '/home/u/list.csv') return { isDirectory: false };
      throw 'No such file or directory (os error 2)';
    },
    exists: async (path: string) => folders.has(path) || path === '/home/u/list.csv',
  },
}));

import { FileChooser } from './FileChooser';
import type { DialogRequest } from './prompts';

function request(fields: Partial<DialogRequest>): DialogRequest {
  return {
    id: 'r1',
    type: 'dialog',
    command: 'open',
    message: '',
    title: 'Quellstone',
    kind: 'info',
    acceptLabel: 'Ok',
    rejectLabel: 'Cancel',
    directory: false,
    multiple: false,
    defaultPath: null,
    filters: [],
    ...fields,
  };
}

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('the file chooser', () => {
  it('starts at home, takes a link to a folder as a folder, and shows a folder it cannot read as an error', async () => {
    const onAnswer = vi.fn();
    render(<FileChooser request={request({})} onAnswer={onAnswer} />);
    const names = async () => (await screen.findAllByRole('button', { pressed: false })).map((b) => b.textContent);
    await waitFor(async () => expect(await names()).toEqual(['locked', 'shoots', 'list.csv']));
    fireEvent.doubleClick(screen.getByRole('button', { name: 'locked' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Cannot read /home/u/locked: Permission denied (os error 13)');
    fireEvent.click(screen.getByRole('button', { name: 'u' }));
    await screen.findByRole('button', { name: 'list.csv' });
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.doubleClick(screen.getByRole('button', { name: 'list.csv' }));
    expect(onAnswer).toHaveBeenCalledWith('/home/u/list.csv');
  });

  it('a save into a new name answers its absolute path; a typed folder is opened', async () => {
    const onAnswer = vi.fn();
    render(<FileChooser request={request({ command: 'save', defaultPath: '/home/u/report.csv' })} onAnswer={onAnswer} />);
    const name = await screen.findByLabelText('Name');
    await waitFor(() => expect((name as HTMLInputElement).value).toBe('report.csv'));
    fireEvent.change(screen.getByLabelText('Location'), { target: { value: 'shoots' } });
    fireEvent.keyDown(screen.getByLabelText('Location'), { key: 'Enter' });
    await waitFor(() => expect((screen.getByLabelText('Location') as HTMLInputElement).value).toBe('/home/u/shoots'));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onAnswer).toHaveBeenCalledWith('/home/u/shoots/report.csv'));
  });
});
