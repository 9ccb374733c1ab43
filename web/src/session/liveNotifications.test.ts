import { describe, expect, it } from 'vitest';
import { notificationText } from './liveNotifications';

const base = { type: 'desktop_notification', title: '123 Main St', newTime: 'Mon 9:00am', reminderMinutes: 30 };

describe('local notification texts', () => {
  it.each([
    [{ action: 'reminder' }, '⏰ Upcoming Shoot', 'Starts in 30 minutes: 123 Main St'],
    [{ action: 'rescheduled' }, '🔄 Shoot Rescheduled', '123 Main St moved to Mon 9:00am'],
    [{ action: 'cancelled' }, '❌ Shoot Cancelled', '123 Main St was removed from your calendar'],
    [{ action: 'shoot_removed' }, '🗑️ Hold Removed', '123 Main St has been removed'],
    [{ action: 'missing_notes' }, '📝 Missing Shoot Notes', "Don't forget to submit your notes for: 123 Main St"],
    [{ action: 'floor_plan_reminder', location: '9 Oak Ave' }, '📏 Floor Plan Reminder', "Don't forget to upload the floor plan for: 9 Oak Ave"],
    [{ action: 'floor_plan_reminder', location: '' }, '📏 Floor Plan Reminder', "Don't forget to upload the floor plan for: 123 Main St"],
    [{ action: 'matterport_reminder' }, '🏠 Matterport Reminder', "Don't forget to upload the Matterport for: 123 Main St"],
    [{ action: 'new_shoot' }, '📸 New Shoot Added', '123 Main St scheduled for Mon 9:00am'],
    [{ action: 'new' }, '📸 New Shoot Added', '123 Main St scheduled for Mon 9:00am'],
    [{ action: 'shoot_confirmed' }, '✅ Shoot Confirmed', '123 Main St is now confirmed for Mon 9:00am'],
    [{ action: 'service_added', serviceLabel: 'Twilight' }, '➕ Service Added', 'Twilight added to 123 Main St — Mon 9:00am'],
    [{ action: 'service_removed', serviceLabel: 'Video' }, '➖ Service Removed', 'Video removed from 123 Main St — Mon 9:00am'],
    [{ action: 'something_new' }, '📅 Calendar Update', 'Your schedule has changed.'],
    [{ action: 'toString' }, '📅 Calendar Update', 'Your schedule has changed.'],
  ])('%o', (extra, title, body) => {
    expect(notificationText({ ...base, ...extra })).toEqual({ title, body });
  });
});
