// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DARK_THEME } from '../theme/theme';
import { NameDialog } from './NameDialog';

afterEach(cleanup);

function open(mode: 'rename' | 'newfolder' = 'rename') {
  const onConfirm = vi.fn();
  const onClose = vi.fn();
  render(
    <NameDialog
      isOpen
      onClose={onClose}
      onConfirm={onConfirm}
      title="Rename Item"
      initialValue="old.jpg"
      buttonLabel="Rename"
      theme={DARK_THEME}
      isSmallScreen={false}
      mode={mode}
    />,
  );
  return { onConfirm, onClose, field: screen.getByLabelText('Name') as HTMLInputElement };
}

describe('NameDialog', () => {
  it('starts with the value, takes the focus, and Enter confirms without closing', () => {
    const { onConfirm, onClose, field } = open();
    expect(field.value).toBe('old.jpg');
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: 'new.jpg' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onConfirm).toHaveBeenCalledWith('new.jpg');
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each(['../new.jpg', 'sub/new.jpg', 'a\\b', '..'])('refuses %s from Enter and from the button', (name) => {
    const { onConfirm, onClose, field } = open();
    fireEvent.change(field, { target: { value: name } });
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.click(screen.getByRole('button', { name: 'Rename' }));
    expect(onConfirm).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('alert')).toBeTruthy();
  });

  it('the button confirms and closes; the date button names the folder after today', () => {
    const first = open();
    fireEvent.click(screen.getByRole('button', { name: 'Rename' }));
    expect(first.onConfirm).toHaveBeenCalledWith('old.jpg');
    expect(first.onClose).toHaveBeenCalled();
    cleanup();
    const { onConfirm, onClose } = open('newfolder');
    fireEvent.click(screen.getByRole('button', { name: "Create folder with today's date" }));
    const now = new Date();
    expect(onConfirm).toHaveBeenCalledWith(`${now.getMonth() + 1}-${now.getDate()}-${String(now.getFullYear()).slice(-2)}`);
    expect(onClose).toHaveBeenCalled();
  });
});
