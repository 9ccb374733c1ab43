// What replaces the day list without a token: connect, or sign in again after expiry.
import { AlertCircle, Calendar, LoaderCircle } from 'lucide-react';
import type { Theme } from '../theme/theme';

export interface SignInCardProps {
  sessionExpired: boolean;
  authenticating: boolean;
  loginToGoogle(): unknown;
  theme: Theme;
}

export function SignInCard({ sessionExpired, authenticating, loginToGoogle, theme }: SignInCardProps) {
  return (
    <div style={{ display: 'flex', justifyContent: 'center', padding: '2rem 1rem' }}>
      <div
        style={{
          background: theme.cardBg,
          border: `1px solid ${theme.borderColor}`,
          borderRadius: theme.radiusLg,
          boxShadow: theme.shadowCard,
          padding: '2rem',
          maxWidth: 420,
          textAlign: 'center',
          color: theme.text,
        }}
      >
        {sessionExpired ? (
          <AlertCircle size={40} color="#e74c3c" aria-hidden />
        ) : (
          <Calendar size={40} color={theme.accent} aria-hidden />
        )}
        <h3 style={{ margin: '0.8rem 0 0.4rem' }}>{sessionExpired ? 'Session Expired' : 'Connect Your Calendar'}</h3>
        <p style={{ color: theme.tabInactive, margin: '0 0 1.2rem' }}>
          {sessionExpired
            ? 'Your Google sign-in has expired. Please sign in again to continue viewing your calendar.'
            : 'Sign in with your Google Account to view and manage your schedule.'}
        </p>
        <button
          type="button"
          disabled={authenticating}
          onClick={() => void loginToGoogle()}
          style={{
            background: theme.accent,
            color: 'white',
            border: 'none',
            padding: '10px 18px',
            borderRadius: theme.radiusSm,
            display: 'inline-flex',
            alignItems: 'center',
            gap: 8,
            fontWeight: 600,
          }}
        >
          {authenticating && <LoaderCircle size={16} className="tab-spinner" />}
          {authenticating ? 'Authorizing...' : 'Sign in with Google'}
        </button>
      </div>
    </div>
  );
}
