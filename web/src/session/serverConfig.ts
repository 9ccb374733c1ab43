// Addresses of the notification server and Google's token endpoint, delivered by
// the native side with the page so one build serves every deployment.
import { deploymentValue } from '../app/native';

export function notificationServerOrigin(): string {
  return deploymentValue('notification_server_origin').replace(/\/+$/, '');
}

export function googleTokenEndpoint(): string {
  return deploymentValue('google_token_endpoint');
}

/** The live channel: the server's host under the WebSocket scheme, path "/live". */
export function liveChannelUrl(origin: string): string {
  return `${origin.replace(/^https:/, 'wss:').replace(/^http:/, 'ws:')}/live`;
}
