// A stand-in for Google's OAuth 2.0 token endpoint on loopback: it records each
// refresh form and answers with a new access token, a refusal or a server error.
import { type Answer, RecordingServer } from './recordingServer';

export type TokenAnswer = 'grant' | 'refuse' | 'server-error';

export const NEW_ACCESS_TOKEN = 'fake-access-token-2';

const ANSWERS: Record<TokenAnswer, Answer> = {
  grant: {
    status: 200,
    contentType: 'application/json',
    body: JSON.stringify({ access_token: NEW_ACCESS_TOKEN, expires_in: 3599, token_type: 'Bearer' }),
  },
  refuse: {
    status: 400,
    contentType: 'application/json',
    body: JSON.stringify({ error: 'invalid_grant', error_description: 'Token has been expired or revoked.' }),
  },
  'server-error': { status: 503, contentType: 'text/plain', body: 'backend unavailable' },
};

export class FakeTokenEndpoint extends RecordingServer {
  constructor(answer: TokenAnswer = 'grant') {
    super();
    this.answerWith(answer);
  }

  answerWith(answer: TokenAnswer): void {
    this.handler = () => ANSWERS[answer];
  }

  get url(): string {
    return `${this.origin}/token`;
  }

  /** The refresh forms received, decoded, in arrival order. */
  forms(): URLSearchParams[] {
    return this.posts('/token').map((r) => new URLSearchParams(r.body));
  }
}
