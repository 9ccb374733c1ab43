// Dialogs in serve mode are answered from the scripted queue
// (QUELLSTONE_DIALOG_ANSWERS): the page's own calls, its confirm and its
// alert all reach the dialog plug-in, in order.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from './fakes/appFixture';

test('dialog calls take their answers from the queue in order', async ({ page, openApp }) => {
  const folder = mkdtempSync(join(tmpdir(), 'quell-dialogs-'));
  const answersFile = join(folder, 'dialog-answers.json');
  writeFileSync(answersFile, JSON.stringify([true, '/shoots/3-5-25', false]));
  await openApp({ env: { QUELLSTONE_DIALOG_ANSWERS: answersFile } });

  const answers = await page.evaluate(async () => {
    const bridge = (window as unknown as { __QUELL__: { invoke(c: string, a?: unknown): Promise<unknown> } }).__QUELL__;
    const asked = await bridge.invoke('plugin:dialog|ask', {
      message: 'Delete the stack?',
      title: 'Quellstone',
      kind: 'warning',
      yesButtonLabel: 'Delete',
      noButtonLabel: 'Keep',
    });
    const picked = await bridge.invoke('plugin:dialog|open', { options: { directory: true, multiple: false, title: 'Output folder' } });
    const confirmed = await (window.confirm('Overwrite the remote file?') as unknown as Promise<boolean>);
    const dismissed = await bridge.invoke('plugin:dialog|ask', { message: 'Queue is empty now' });
    window.alert('Upload finished');
    return { asked, picked, confirmed, dismissed };
  });
  expect(answers).toEqual({ asked: true, picked: '/shoots/3-5-25', confirmed: false, dismissed: false });

  await expect
    .poll(() => readFileSync(answersFile + '.shown', 'utf8').trim().split('\n').map((l) => JSON.parse(l).dialog))
    .toEqual(['ask', 'open', 'confirm', 'ask', 'message']);
  const shown = readFileSync(answersFile + '.shown', 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  expect(shown[0].args).toMatchObject({ message: 'Delete the stack?', yesButtonLabel: 'Delete', noButtonLabel: 'Keep' });
  expect(JSON.parse(readFileSync(answersFile, 'utf8'))).toEqual([]);
  rmSync(folder, { recursive: true, force: true });
});
