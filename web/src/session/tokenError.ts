// Which calendar failures start the silent token refresh.

const TOKEN_ERROR_WORDS = [
  'token',
  'auth',
  'expired',
  '401',
  '403',
  'forbidden',
  'invalid_grant',
  'unauthorized',
  'unauthenticated',
];

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export function isTokenError(error: unknown): boolean {
  const text = errorText(error).toLowerCase();
  return TOKEN_ERROR_WORDS.some((word) => text.includes(word));
}
