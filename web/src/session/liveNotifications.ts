// Local notification texts for the live channel's "desktop_notification" messages.

export interface DesktopNotificationMessage {
  type?: unknown;
  action?: unknown;
  title?: unknown;
  reminderMinutes?: unknown;
  newTime?: unknown;
  location?: unknown;
  serviceLabel?: unknown;
}

function text(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

type TextRule = (m: DesktopNotificationMessage) => { title: string; body: string };

const placeOf = (m: DesktopNotificationMessage) => text(m.location) || text(m.title);

export const NOTIFICATION_TEXTS: Record<string, TextRule> = {
  reminder: (m) => ({ title: '⏰ Upcoming Shoot', body: `Starts in ${text(m.reminderMinutes)} minutes: ${text(m.title)}` }),
  rescheduled: (m) => ({ title: '🔄 Shoot Rescheduled', body: `${text(m.title)} moved to ${text(m.newTime)}` }),
  cancelled: (m) => ({ title: '❌ Shoot Cancelled', body: `${text(m.title)} was removed from your calendar` }),
  shoot_removed: (m) => ({ title: '🗑️ Hold Removed', body: `${text(m.title)} has been removed` }),
  missing_notes: (m) => ({ title: '📝 Missing Shoot Notes', body: `Don't forget to submit your notes for: ${text(m.title)}` }),
  floor_plan_reminder: (m) => ({
    title: '📏 Floor Plan Reminder',
    body: `Don't forget to upload the floor plan for: ${placeOf(m)}`,
  }),
  matterport_reminder: (m) => ({
    title: '🏠 Matterport Reminder',
    body: `Don't forget to upload the Matterport for: ${placeOf(m)}`,
  }),
  new_shoot: (m) => ({ title: '📸 New Shoot Added', body: `${text(m.title)} scheduled for ${text(m.newTime)}` }),
  new: (m) => ({ title: '📸 New Shoot Added', body: `${text(m.title)} scheduled for ${text(m.newTime)}` }),
  shoot_confirmed: (m) => ({ title: '✅ Shoot Confirmed', body: `${text(m.title)} is now confirmed for ${text(m.newTime)}` }),
  service_added: (m) => ({
    title: '➕ Service Added',
    body: `${text(m.serviceLabel)} added to ${text(m.title)} — ${text(m.newTime)}`,
  }),
  service_removed: (m) => ({
    title: '➖ Service Removed',
    body: `${text(m.serviceLabel)} removed from ${text(m.title)} — ${text(m.newTime)}`,
  }),
};

export function notificationText(message: DesktopNotificationMessage): { title: string; body: string } {
  const rule = Object.prototype.hasOwnProperty.call(NOTIFICATION_TEXTS, text(message.action))
    ? NOTIFICATION_TEXTS[text(message.action)]
    : undefined;
  return rule ? rule(message) : { title: '📅 Calendar Update', body: 'Your schedule has changed.' };
}
