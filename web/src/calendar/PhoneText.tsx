// Text with its phone numbers as "tel:" links, opened outside the page.
import type { CSSProperties } from 'react';
import { splitPhoneNumbers } from './links';
import { openUrl } from './native';

export function openPhone(tel: string): void {
  openUrl(tel).catch((error) => console.error('Failed to open phone app:', error));
}

/** On phones and tablets the links are bold in the accent colour; on desktop they look like the text. */
export function phoneLinkStyle(isMobile: boolean, accent: string): CSSProperties {
  return isMobile ? { fontWeight: 'bold', color: accent } : { color: 'inherit', textDecoration: 'none' };
}

export function PhoneText({ text, isMobile, accent }: { text: string; isMobile: boolean; accent: string }) {
  return (
    <>
      {splitPhoneNumbers(text).map((part, i) =>
        part.tel ? (
          <a
            key={i}
            href={part.tel}
            style={phoneLinkStyle(isMobile, accent)}
            onClick={(e) => {
              e.preventDefault();
              openPhone(part.tel);
            }}
          >
            {part.text}
          </a>
        ) : (
          <span key={i}>{part.text}</span>
        ),
      )}
    </>
  );
}
