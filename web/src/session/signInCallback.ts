// The sign-in page ends in a callback URL whose query carries the tokens and the names.

export interface SignInResult {
  refreshToken: string;
  accessToken: string;
  email: string;
  firstName: string;
  lastName: string;
}

export const NO_QUERY_TEXT = 'No query string in callback URL';
export const TOKENS_MISSING_TEXT = 'Tokens missing from callback URL';

/** Throws an Error with one of the two texts above when the callback is unusable. */
export function parseSignInCallback(callbackUrl: string): SignInResult {
  const query = callbackUrl.split('?')[1];
  if (!query) throw new Error(NO_QUERY_TEXT);
  const params = new URLSearchParams(query);
  const refreshToken = params.get('token') ?? '';
  const accessToken = params.get('access') ?? '';
  const email = params.get('email') ?? '';
  if (!refreshToken || !accessToken || !email) throw new Error(TOKENS_MISSING_TEXT);
  return {
    refreshToken,
    accessToken,
    email,
    firstName: params.get('firstName') ?? '',
    lastName: params.get('lastName') ?? '',
  };
}

/** The sign-in page of the notification server; the loopback flow adds `flow`. */
export function signInPageUrl(serverOrigin: string, machineId: string, loopback: boolean): string {
  const base = `${serverOrigin.replace(/\/+$/, '')}/auth/google?user=${encodeURIComponent(machineId)}`;
  return loopback ? `${base}&flow=loopback` : base;
}
