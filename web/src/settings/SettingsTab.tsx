// The settings screen: every change goes through the shell's setter, then into the
// store; notification settings also go to the notification server.
import { Calendar, CloudUpload, Folder, Info, type LucideIcon, Moon, Scroll, Search, Settings, Sun, X } from 'lucide-react';
import { type CSSProperties, type ReactNode, useEffect, useState } from 'react';
import { type SettingsStoreHandle, invoke, osType, showMessage } from '../app/native';
import type { SettingSetters } from '../app/useSettings';
import { ensureNotificationPermission } from '../session/notificationPermission';
import { syncNotificationSettings } from '../session/notificationServer';
import type { Theme } from '../theme/theme';
import { ChangelogModal } from './ChangelogModal';
import type { ChangelogEntry } from './changelogFilter';
import { parseSpeedLimit, settingsPlatform, UNKNOWN_PLATFORM } from './platform';
import {
  type OpenSections,
  type SectionKey,
  INITIAL_OPEN_SECTIONS,
  openSectionsForSearch,
  sectionMatches,
  sectionsForLayout,
} from './search';
import { SettingsSection } from './SettingsSection';
import {
  type NotificationSettings,
  type SettingKey,
  type SettingsValues,
  pickNotificationSettings,
} from './settingsSchema';
import { ToggleRow } from './ToggleRow';

export type SettingsTabProps = SettingsValues &
  SettingSetters & {
    store: SettingsStoreHandle | null;
    theme: Theme;
  };

/** Writes one key and saves; without a loaded store nothing is written. Never awaited. */
export function saveSetting(store: SettingsStoreHandle | null, key: string, value: unknown): void {
  if (!store) return;
  store
    .set(key, value)
    .then(() => store.save())
    .catch(() => {});
}

type PermissionToggleKey =
  | 'notificationsEnabled'
  | 'remindersEnabled'
  | 'notesRemindersEnabled'
  | 'floorPlanRemindersEnabled'
  | 'matterportRemindersEnabled';

function permissionMessage(key: PermissionToggleKey, isMobile: boolean): string {
  if (key === 'floorPlanRemindersEnabled' || key === 'matterportRemindersEnabled') {
    return 'Notification permission is required.';
  }
  return isMobile
    ? 'Notification permission is required. Please enable it in your iOS Settings.'
    : 'Notification permission is required. Please enable it in your system settings.';
}

function setterOf<K extends SettingKey>(props: SettingsTabProps, key: K): (value: SettingsValues[K]) => void {
  const name = `set${key[0].toUpperCase()}${key.slice(1)}` as keyof SettingSetters;
  return props[name] as unknown as (value: SettingsValues[K]) => void;
}

function Field({ label, children, theme, hint }: { label: string; children: ReactNode; theme: Theme; hint?: string }) {
  return (
    <label style={{ display: 'flex', flexDirection: 'column', gap: 4, padding: '8px 0' }}>
      <span>{label}</span>
      {children}
      {hint && <span style={{ fontSize: '0.8rem', color: theme.tabInactive }}>{hint}</span>}
    </label>
  );
}

export function SettingsTab(props: SettingsTabProps) {
  const { store, theme, darkMode } = props;
  const [openSections, setOpenSections] = useState<OpenSections>(INITIAL_OPEN_SECTIONS);
  const [search, setSearch] = useState('');
  const [searchFocused, setSearchFocused] = useState(false);
  const [platform, setPlatform] = useState(UNKNOWN_PLATFORM);
  const [versionText, setVersionText] = useState('Loading...');
  const [changelogsOpen, setChangelogsOpen] = useState(false);
  const [changelogs, setChangelogs] = useState<ChangelogEntry[]>([]);
  const isMobile = platform.isMobile;

  useEffect(() => {
    setPlatform(settingsPlatform(osType, navigator.userAgent, navigator.maxTouchPoints ?? 0));
    invoke<string>('get_app_version')
      .then(setVersionText)
      .catch((error) => console.error('Failed to fetch version:', error));
  }, []);

  const onSearch = (text: string) => {
    setSearch(text);
    setOpenSections(openSectionsForSearch(text));
  };
  const toggleSection = (key: SectionKey) => setOpenSections((current) => ({ ...current, [key]: !current[key] }));

  const change = <K extends SettingKey>(key: K, value: SettingsValues[K]) => {
    setterOf(props, key)(value);
    saveSetting(store, key, value);
  };
  const changeAndSync = <K extends keyof NotificationSettings>(key: K, value: NotificationSettings[K]) => {
    change(key, value as SettingsValues[K]);
    void syncNotificationSettings({ [key]: value }, pickNotificationSettings(props));
  };
  const togglePermissioned = async (key: PermissionToggleKey) => {
    const next = !props[key];
    if (next && !(await ensureNotificationPermission())) {
      await showMessage(permissionMessage(key, isMobile), { title: 'Permission Denied', kind: 'error' }).catch(() => {});
      return;
    }
    changeAndSync(key, next);
  };
  const changeSpeedLimit = (limitType: 'upload' | 'download', text: string) => {
    const value = parseSpeedLimit(text);
    change(limitType === 'upload' ? 'uploadSpeedLimit' : 'downloadSpeedLimit', value);
    invoke('update_live_speed_limit', { limitType, speedLimitMbps: value }).catch((error) =>
      console.error('Failed to update live speed limit:', error),
    );
  };
  const loadChangelogs = () => {
    setChangelogsOpen(true);
    invoke<ChangelogEntry[]>('get_changelogs')
      .then(setChangelogs)
      .catch((error) => console.error('Failed to load changelogs:', error));
  };

  const toggle = (key: Exclude<SettingKey, PermissionToggleKey>) => () => change(key, !props[key] as never);
  const row = (label: string, key: SettingKey, description?: string, onChange?: () => void) => (
    <ToggleRow
      checked={Boolean(props[key])}
      onChange={onChange ?? toggle(key as Exclude<SettingKey, PermissionToggleKey>)}
      description={description}
      theme={theme}
      darkMode={darkMode}
    >
      {label}
    </ToggleRow>
  );
  const permissionRow = (label: string, key: PermissionToggleKey, description?: string) =>
    row(label, key, description, () => void togglePermissioned(key));

  const inputStyle: CSSProperties = {
    padding: '6px 8px',
    borderRadius: 4,
    border: `1px solid ${theme.inputBorder}`,
    background: theme.inputBg,
    color: theme.text,
    fontSize: isMobile ? 16 : undefined,
  };
  const subBox: CSSProperties = {
    margin: '0 0 8px',
    padding: '4px 12px',
    background: theme.footerBg,
    border: `1px solid ${theme.borderColor}`,
    borderRadius: theme.radiusSm,
  };
  const divider: CSSProperties | undefined = isMobile ? { borderTop: `1px solid ${theme.borderColor}` } : undefined;
  const subHeading = (text: string) => <h4 style={{ margin: '12px 0 4px' }}>{text}</h4>;
  const dailyReminder = (
    name: string,
    toggleKey: 'notesRemindersEnabled' | 'floorPlanRemindersEnabled' | 'matterportRemindersEnabled',
    timeKey: 'notesReminderTime' | 'floorPlanReminderTime' | 'matterportReminderTime',
    description?: string,
  ) => (
    <>
      <div style={divider}>
        {permissionRow(isMobile ? `Daily ${name} Reminder` : `Enable Daily ${name} Reminder`, toggleKey, description)}
      </div>
      {props[toggleKey] && (
        <div style={subBox}>
          <Field label="Remind me at:" theme={theme}>
            <input type="time" value={props[timeKey]} onChange={(event) => changeAndSync(timeKey, event.target.value)} />
          </Field>
        </div>
      )}
    </>
  );
  const textField = (label: string, key: 'defaultFONotes' | 'defaultProcessing') => (
    <Field label={label} theme={theme}>
      <input type="text" value={props[key]} style={inputStyle} onChange={(event) => change(key, event.target.value)} />
    </Field>
  );
  const speedField = (limitType: 'upload' | 'download') => (
    <Field
      label={limitType === 'upload' ? 'Upload Speed Limit (Mbps):' : 'Download Speed Limit (Mbps):'}
      theme={theme}
      hint="Set to 0 for unlimited speed."
    >
      <input
        type="number"
        min="0"
        step="0.5"
        value={limitType === 'upload' ? props.uploadSpeedLimit : props.downloadSpeedLimit}
        style={inputStyle}
        onChange={(event) => changeSpeedLimit(limitType, event.target.value)}
      />
    </Field>
  );

  const sections: Record<SectionKey, { title: string; body: ReactNode }> = {
    general: {
      title: 'General',
      body: isMobile ? (
        <>
          {subHeading('Appearance')}
          {row('Enable Dark Mode', 'darkMode')}
        </>
      ) : (
        <Field label="Default Startup Tab:" theme={theme}>
          <select value={props.defaultTab} onChange={(event) => change('defaultTab', event.target.value)}>
            <option value="calendar">Calendar</option>
            <option value="availability">Availability</option>
            <option value="sorter">Files</option>
            <option value="upload">Upload</option>
            <option value="settings">Settings</option>
          </select>
        </Field>
      ),
    },
    appearance: { title: 'Appearance', body: row('Enable Dark Mode', 'darkMode') },
    calendar: {
      title: isMobile ? 'Calendar & Notifications' : 'Calendar',
      body: (
        <>
          {permissionRow(
            'Enable Schedule Notifications',
            'notificationsEnabled',
            isMobile
              ? 'Get alerts when shoots are added, removed, or rescheduled.'
              : 'Get desktop alerts when shoots are added, removed, or rescheduled.',
          )}
          <div style={divider}>
            {permissionRow(isMobile ? 'Upcoming Shoot Reminders' : 'Enable Upcoming Shoot Reminders', 'remindersEnabled')}
          </div>
          {props.remindersEnabled && (
            <div style={subBox}>
              <Field label="Remind me:" theme={theme}>
                <select
                  value={String(props.reminderMinutes)}
                  onChange={(event) => changeAndSync('reminderMinutes', Number.parseInt(event.target.value, 10))}
                >
                  <option value="15">15 mins before</option>
                  <option value="30">30 mins before</option>
                  <option value="45">45 mins before</option>
                  <option value="60">1 hour before</option>
                  <option value="120">2 hours before</option>
                </select>
              </Field>
            </div>
          )}
          {dailyReminder('"Missing Notes"', 'notesRemindersEnabled', 'notesReminderTime')}
          {dailyReminder(
            '"Floor Plan"',
            'floorPlanRemindersEnabled',
            'floorPlanReminderTime',
            'This will only send reminders for shoots that had a Floor Plan.',
          )}
          {dailyReminder(
            '"Matterport"',
            'matterportRemindersEnabled',
            'matterportReminderTime',
            'This will only send reminders for shoots that had a Matterport.',
          )}
          <div style={divider}>
            {row('Calendar Auto Scroll', 'autoScroll', "Automatically scroll to today's date when opening the calendar.")}
          </div>
          {subHeading('Photog Notes Defaults')}
          <Field label="Auto Reviewed Status:" theme={theme}>
            <select value={props.defaultReviewed} onChange={(event) => change('defaultReviewed', event.target.value)}>
              <option value="Yes">Yes</option>
              <option value="No">No</option>
              <option value="No, refused">No, refused</option>
            </select>
          </Field>
          {textField('Auto FO Notes:', 'defaultFONotes')}
          {textField('Auto Processing Instructions:', 'defaultProcessing')}
        </>
      ),
    },
    folders: {
      title: isMobile ? 'Folders' : 'Files',
      body: (
        <>
          {row('Create "Extras" folder(s)', 'includeExtras')}
          {row('Create "Aerials" folder(s)', 'autoAerials', 'This will only create a folder if the shoot had aerials.')}
          {row('Create "Videos" folder(s)', 'autoVideos', 'This will only create a folder if the shoot had video.')}
          {row('Maintain Current Date', 'maintainCurrentDate', 'If selected, the dates will auto-update to the current date.')}
          {!isMobile &&
            row(
              'Number Videos in Sorted Order',
              'numberVideosInOrder',
              'Automatically renames videos with a numbered prefix (1_, 2_) based on the order they are sorted.',
            )}
          {!isMobile && (
            <Field
              label="Default Bracket Exposure:"
              theme={theme}
              hint="Select which exposure to show first when viewing bracketed sets in the enlarged previewer."
            >
              <select value={props.defaultExposure} onChange={(event) => change('defaultExposure', event.target.value)}>
                <option value="dark">Dark</option>
                <option value="medium">Medium</option>
                <option value="bright">Bright</option>
              </select>
            </Field>
          )}
        </>
      ),
    },
    upload: {
      title: 'Upload',
      body: (
        <>
          {speedField('upload')}
          {speedField('download')}
          <Field
            label="If File Exists on Server:"
            theme={theme}
            hint="Controls what happens when you upload a file that already exists on the remote server."
          >
            <select value={props.conflictAction} onChange={(event) => change('conflictAction', event.target.value)}>
              <option value="overwrite">Overwrite (Default)</option>
              <option value="resume">Resume (If smaller)</option>
              <option value="skip">Skip</option>
            </select>
          </Field>
        </>
      ),
    },
    appInfo: {
      title: 'App Info',
      body: (
        <>
          <button
            type="button"
            onClick={loadChangelogs}
            style={{ width: isMobile ? '100%' : undefined, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 6 }}
          >
            <Scroll size={16} /> Change Logs
          </button>
          <p data-testid="build-line" style={{ margin: '12px 0 0' }}>
            {isMobile ? (
              <>
                <b>{`${platform.name} Build:`}</b> {versionText}
              </>
            ) : (
              `${platform.name} Build: ${versionText}`
            )}
          </p>
        </>
      ),
    },
  };

  const sectionIcons: Record<SectionKey, LucideIcon> = {
    general: Settings,
    appearance: darkMode ? Moon : Sun,
    calendar: Calendar,
    folders: Folder,
    upload: CloudUpload,
    appInfo: Info,
  };

  return (
    <div
      style={
        isMobile
          ? {
              maxWidth: 800,
              margin: '0 auto',
              display: 'flex',
              flexDirection: 'column',
              gap: '1.2rem',
              background: darkMode ? 'transparent' : '#f4f5f7',
            }
          : { margin: '2rem', display: 'flex', flexDirection: 'column', gap: '1rem' }
      }
    >
      <div
        className="settings-search-box"
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '8px 12px',
          background: theme.inputBg,
          border: `1px solid ${searchFocused ? theme.accent : theme.inputBorder}`,
          borderRadius: theme.radiusMd,
          transition: 'border-color 0.15s',
        }}
      >
        <Search size={16} color={theme.tabInactive} />
        <input
          type="text"
          value={search}
          placeholder="Search settings..."
          aria-label="Search settings"
          onChange={(event) => onSearch(event.target.value)}
          onFocus={() => setSearchFocused(true)}
          onBlur={() => setSearchFocused(false)}
          style={{ flex: 1, border: 'none', outline: 'none', background: 'transparent', color: theme.text, fontSize: isMobile ? 16 : undefined }}
        />
        {search !== '' && (
          <button type="button" aria-label="Clear search" onClick={() => onSearch('')} style={{ lineHeight: 0, padding: 4, border: 'none' }}>
            <X size={14} />
          </button>
        )}
      </div>
      {sectionsForLayout(isMobile)
        .filter((key) => sectionMatches(key, search))
        .map((key) => (
          <SettingsSection
            key={key}
            sectionKey={key}
            title={sections[key].title}
            theme={theme}
            isMobile={isMobile}
            openSections={openSections}
            toggleSection={toggleSection}
            sectionIcons={sectionIcons}
          >
            {sections[key].body}
          </SettingsSection>
        ))}
      {isMobile && <div style={{ height: 40 }} />}
      {changelogsOpen && <ChangelogModal logs={changelogs} onClose={() => setChangelogsOpen(false)} theme={theme} />}
    </div>
  );
}
