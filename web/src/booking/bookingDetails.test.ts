import { describe, expect, it } from 'vitest';
import { parseEventDescription, type BookingDetails } from './bookingText';
import {
  APPOINTMENT,
  BILLING,
  CLIENT_PROFILE,
  FILLED_BLOCK,
  PROPERTY,
  SERVICES,
  booking,
} from './fixtures';

describe('parseEventDescription', () => {
  it('reads every section of a full booking', () => {
    expect(parseEventDescription(booking(FILLED_BLOCK))).toEqual({
      instructions: 'Lockbox on the side door, code 4411.\nCall the owner at (512) 555-0142 first.',
      clientSpecific: 'Turn on every light.',
      services: 'Full Shoot: 25\nAerial Photos: 5\nFloor Plan & Measurements',
      phone: '512-555-0199',
      sqFt: '2,450',
      scheduler: 'Jane Roe',
      qer: 'Q-77',
      req: null,
      company: 'Smith & Co Realty',
    });
  });

  it.each([undefined, null, ''])('gives all nulls for %j', (description) => {
    expect(Object.values(parseEventDescription(description))).toEqual(Array(9).fill(null));
  });

  // Each case: a description and the fields it must yield (others are not checked).
  it.each<[string, string, Partial<BookingDetails>]>([
    ['a square-feet line followed by <br>', 'Sq Ft: 2,450<br>Beds: 3', { sqFt: '2,450' }],
    ['a scheduler reading None', PROPERTY.replace('Jane Roe', 'None') + SERVICES, { scheduler: null }],
    [
      'a scheduler outside the property stretch',
      '<b>Property:</b> 1 Oak St<br>' + SERVICES + 'Scheduler: Jane Roe<br>',
      { scheduler: null },
    ],
    ['a property stretch without any end mark', 'Property: 1 Oak St<br>Scheduler: Jane Roe<br>', { scheduler: null }],
    ['a property stretch ended by #####', 'Property: 1 Oak<br>Scheduler: Al<br>#######<br>', { scheduler: 'Al' }],
    ['a property stretch ended by Client Profile:', 'Property: 1 Oak<br>Scheduler: Al<br>' + CLIENT_PROFILE, { scheduler: 'Al' }],
    ['services without a "%" after them', '<b>Services:</b> Full Shoot: 25<br>' + BILLING, { services: null }],
    ['a "%" right after the services label', 'Services:%%', { services: null }],
    ['instructions without a Property: label', APPOINTMENT + SERVICES, { instructions: null }],
    ['labels in any letter case', 'SERVICES: video<br>%<br>phone:   555-0100<br>', { services: 'video', phone: '555-0100' }],
    ['white space and line breaks before a line value', 'Phone:<br>  <br> 555-0100 ext 2<br>', { phone: '555-0100 ext 2' }],
    ['the first Phone: anywhere', 'Phone: 111<br>' + CLIENT_PROFILE, { phone: '111' }],
    [
      'every form of line break',
      'Services: a<BR>b<br/>c<br  />d<Br >e %',
      { services: 'a\nb\nc\nd\ne' },
    ],
    ['&amp; and &nbsp; as "&" and a space', 'Services: Floor&nbsp;Plan &amp; Video<br>%', { services: 'Floor Plan & Video' }],
    [
      'entities decoded in one pass',
      'Services: &amp;lt; &lt;b&gt; &amp;amp; &quot;<br>%',
      { services: '&lt; <b> &amp; &quot;' },
    ],
    ['client-specific text without "---"', '<b>Client Specific Instructions:</b> lights on', { clientSpecific: null }],
    ['empty client-specific text', 'Client Specific Instructions: <br> ---', { clientSpecific: null }],
    [
      'a client profile ended by FRONT OFFICE ONLY',
      'Client Profile:<br>Company: Acme<br>FRONT OFFICE ONLY<br>QER: late<br>REQ: late',
      { company: 'Acme', qer: null, req: null },
    ],
    ['a client profile ended by underscores', 'Client Profile:<br>QER: 1<br>_____<br>Company: Late Co', { qer: '1', company: null }],
    ['a client profile ended by #####', 'Client Profile:<br>REQ: R-2<br>#####<br>QER: late', { req: 'R-2', qer: null }],
    ['client values of None in any case', 'Client Profile:<br>QER: NONE<br>REQ: none<br>Company: None', { qer: null, req: null, company: null }],
    ['QER before the client profile', 'QER: early<br>' + CLIENT_PROFILE, { qer: 'Q-77' }],
    ['a scheduler without any Property: label', 'Scheduler: Jane Roe<br>' + SERVICES, { scheduler: null }],
  ])('reads %s', (_name, description, expected) => {
    expect(parseEventDescription(description)).toMatchObject(expected);
  });
});
