// The silent token refresh, shared by every screen that reads the calendar:
// renew the access token from the stored refresh token, store it, and tell the
// caller whether to retry, to sign out, or to keep the session because Google
// could not be reached.
import { invoke } from '../app/native';
import { errorText } from './tokenError';
import { googleTokenEndpoint } from './serverConfig';

export type RefreshOutcome =
  /** The new access token is stored: run the read once more. */
  | 'refreshed'
  /** The token endpoint gave no HTTP answer or a server error: keep the session as it is. */
  | 'unreachable'
  /** No refresh token, a refusal or any other failure: the caller signs out. */
  | 'failed';

export interface RefreshMessages {
  /** The console line written before anything is sent. */
  start: string;
  /** The console line written once Google has answered with a new access token. */
  success: string;
}

/** How long the token POST may take before it counts as unreachable. */
export const TOKEN_REQUEST_TIMEOUT_MS = 15_000;

class EndpointUnreachable extends Error {}

async function postRefreshForm(form: URLSearchParams): Promise<unknown> {
  const controller = typeof AbortController === 'function' ? new AbortController() : null;
  const timer = controller ? setTimeout(() => controller.abort(), TOKEN_REQUEST_TIMEOUT_MS) : undefined;
  let response: Response;
  try {
    response = await fetch(googleTokenEndpoint(), {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: form.toString(),
      signal: controller?.signal,
    });
  } catch (error) {
    throw new EndpointUnreachable(errorText(error));
  } finally {
    if (timer !== undefined) clearTimeout(timer);
  }
  if (response.status >= 500) throw new EndpointUnreachable(`token endpoint answered HTTP ${response.status}`);
  return response.json();
}

function refreshTokenOf(tokenFileText: string): string | null {
  const parsed: unknown = JSON.parse(tokenFileText);
  const first = Array.isArray(parsed) ? (parsed[0] as { token?: { refresh_token?: unknown } } | undefined) : undefined;
  const token = first?.token?.refresh_token;
  return typeof token === 'string' && token !== '' ? token : null;
}

export async function renewAccessToken(messages: RefreshMessages): Promise<RefreshOutcome> {
  console.log(messages.start);
  try {
    const refreshToken = refreshTokenOf(await invoke<string>('read_token_file'));
    if (!refreshToken) {
      console.error('❌ No refresh token found in the token file.');
      return 'failed';
    }
    const [clientId, clientSecret] = await invoke<[string, string]>('get_google_credentials');
    const form = new URLSearchParams();
    form.append('client_id', clientId);
    form.append('client_secret', clientSecret);
    form.append('refresh_token', refreshToken);
    form.append('grant_type', 'refresh_token');
    const answer = (await postRefreshForm(form)) as { access_token?: unknown } | null;
    const accessToken = answer?.access_token;
    if (typeof accessToken !== 'string' || accessToken === '') {
      console.warn('⚠️ Google rejected the refresh request:', answer);
      return 'failed';
    }
    console.log(messages.success);
    await invoke('save_google_token', { access: accessToken, refresh: refreshToken });
    return 'refreshed';
  } catch (error) {
    console.error('❌ Silent refresh failed:', error);
    // One moment offline must not cost the photographer the sign-in.
    return error instanceof EndpointUnreachable ? 'unreachable' : 'failed';
  }
}
