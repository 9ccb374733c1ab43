// Screens of later work: each tab shows its name and that it is not built yet,
// so the navigation works end to end.
import type { ReactNode } from 'react';
import type { Theme } from '../theme/theme';

function Placeholder({ title, theme, children }: { title: string; theme: Theme; children?: ReactNode }) {
  return (
    <section aria-label={title} style={{ color: theme.text }}>
      <h2 style={{ marginTop: 0 }}>{title}</h2>
      <p style={{ color: theme.tabInactive }}>{`The ${title.toLowerCase()} screen is not built yet.`}</p>
      {children}
    </section>
  );
}

export function UploadPlaceholder({ theme }: { theme: Theme }) {
  return <Placeholder title="Upload" theme={theme} />;
}

