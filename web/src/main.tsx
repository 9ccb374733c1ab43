import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { ErrorBoundary } from 'react-error-boundary';
import App from './App';
import { reportFrontendError } from './app/crashReport';
import { ErrorFallback } from './app/ErrorFallback';
import './styles/global.css';

const container = document.getElementById('root');
if (!container) throw new Error('the start page has no #root element');

createRoot(container).render(
  <StrictMode>
    <ErrorBoundary FallbackComponent={ErrorFallback} onError={reportFrontendError} onReset={() => window.location.reload()}>
      <App />
    </ErrorBoundary>
  </StrictMode>,
);
