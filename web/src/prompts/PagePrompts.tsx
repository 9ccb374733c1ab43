// Serve mode's answers to what the native side asks of a person: dialogs
// and choosers as in-page modals, links opened in new tabs, local paths and
// notifications as notices, and the lost connection as a banner. Renders
// nothing in a window, where the native side shows these itself.
import { useSyncExternalStore } from 'react';
import { FileChooser } from './FileChooser';
import { MessageDialog } from './MessageDialog';
import { ConnectionLost, Notices } from './Notices';
import { closeNotice, snapshot, subscribe } from './promptStore';
import './prompts.css';

export function PagePrompts() {
  const { dialogs, notices, lost } = useSyncExternalStore(subscribe, snapshot);
  return (
    <>
      {lost && <ConnectionLost />}
      <Notices notices={notices} onClose={closeNotice} />
      {dialogs.map(({ request, answer }) =>
        request.command === 'open' || request.command === 'save' ? (
          <FileChooser key={request.id} request={request} onAnswer={answer} />
        ) : (
          <MessageDialog key={request.id} request={request} onAnswer={answer} />
        ),
      )}
    </>
  );
}
