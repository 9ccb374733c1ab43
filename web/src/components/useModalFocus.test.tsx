import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import { useRef, useState } from 'react';
import { useModalFocus } from './useModalFocus';

function Modal({ label, onEscape }: { label: string; onEscape?: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  useModalFocus(ref, { onEscape });
  return (
    <div ref={ref} tabIndex={-1} role="dialog" aria-label={label}>
      <button>{label} first</button>
      <button>{label} last</button>
    </div>
  );
}

function Page({ onOuter, onInner }: { onOuter: () => void; onInner?: () => void }) {
  const [outer, setOuter] = useState(false);
  const [inner, setInner] = useState(false);
  return (
    <div>
      <button onClick={() => setOuter(true)}>open</button>
      {outer && (
        <Modal
          label="outer"
          onEscape={() => {
            onOuter();
            setOuter(false);
          }}
        />
      )}
      {outer && <button onClick={() => setInner(true)}>open inner</button>}
      {inner && <Modal label="inner" onEscape={onInner && (() => (onInner(), setInner(false)))} />}
    </div>
  );
}

afterEach(cleanup);

describe('useModalFocus', () => {
  it('moves focus in, keeps Tab inside and gives focus back on close', () => {
    const onOuter = vi.fn();
    const view = render(<Page onOuter={onOuter} />);
    const opener = view.getByText('open');
    opener.focus();
    fireEvent.click(opener);
    expect(document.activeElement).toBe(view.getByText('outer first'));
    view.getByText('outer last').focus();
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(view.getByText('outer first'));
    fireEvent.keyDown(document, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(view.getByText('outer last'));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onOuter).toHaveBeenCalledTimes(1);
    expect(document.activeElement).toBe(opener);
  });

  it('closes only the modal opened last, and nothing while its close is disabled', () => {
    const onOuter = vi.fn();
    const onInner = vi.fn();
    const view = render(<Page onOuter={onOuter} onInner={onInner} />);
    fireEvent.click(view.getByText('open'));
    fireEvent.click(view.getByText('open inner'));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onInner).toHaveBeenCalledTimes(1);
    expect(onOuter).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onOuter).toHaveBeenCalledTimes(1);

    cleanup();
    const blocked = render(<Page onOuter={onOuter} />);
    fireEvent.click(blocked.getByText('open'));
    fireEvent.click(blocked.getByText('open inner'));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onOuter).toHaveBeenCalledTimes(1);
    expect(blocked.getByRole('dialog', { name: 'inner' })).toBeTruthy();
  });
});
