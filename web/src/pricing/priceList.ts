// The firm's price list: shown by the price sheet, and the catalogue from which
// the statistics price detected services by exact row name.

export interface PriceTier {
  label: string;
  price: string;
}

interface PriceRowBase {
  category: string;
  /** The service family, shown as the group heading. */
  subCategory: string;
  /** Unique in the list. */
  name: string;
  details?: string;
  isCommon?: boolean;
}

/** One row: either a single price or a list of tiers, never both. */
export type PriceItem = PriceRowBase & ({ price: string; tiers?: never } | { tiers: PriceTier[]; price?: never });

export const PRICE_CATEGORIES = ['All', 'Common', 'Photography', 'Aerial & Video', 'Virtual/3D', 'Add-ons'] as const;
export type PriceCategory = (typeof PRICE_CATEGORIES)[number];

// The seven tier scales; every tiered row uses one, with one price per label.
const SCALE_A = ['0-1999 sqft', '2000-2999', '3000-3999', '4000-4999', '5000-6999', '7000-9999', '10k+'] as const;
const SCALE_B = ['0-1999 sqft', '2000-2999', '3000-3999', '4000-4999', '5000-6999', '7000-9999', '10k-12,999'] as const;
const SCALE_C = ['0-3999 sqft', '4000-5999', '6000-7999', '8000-9999', '10k+'] as const;
const SCALE_D = ['0-1999 sqft', '2000-2999', '3000-3999', '4000-4999', '5000-5999', '6k+'] as const;
const SCALE_E = ['2 img', '10 img', '15-20 img', '25-30 img', '35-40 img', '45-50 img'] as const;
const SCALE_F = ['MLS', 'PORT'] as const;
const SCALE_G = ['MLS', 'BCD', 'CR', 'AMF'] as const;

export const PRICE_SCALES: readonly (readonly string[])[] = [SCALE_A, SCALE_B, SCALE_C, SCALE_D, SCALE_E, SCALE_F, SCALE_G];

/** Tiers of a scale; the prices tuple must match the scale's length. */
function tiers<const L extends readonly string[]>(labels: L, prices: { [K in keyof L]: string }): { tiers: PriceTier[] } {
  return { tiers: labels.map((label, i) => ({ label, price: prices[i] as string })) };
}

type RowSpec = Omit<PriceRowBase, 'category' | 'subCategory'> & ({ price: string } | { tiers: PriceTier[] });

function group(category: PriceCategory, subCategory: string, rows: RowSpec[]): PriceItem[] {
  return rows.map((row) => ({ category, subCategory, ...row }) as PriceItem);
}

const common = { isCommon: true } as const;

export const PRICE_LIST: readonly PriceItem[] = [
  ...group('Photography', 'MLS Photos', [
    { name: '25 Images', ...tiers(SCALE_A, ['$139', '$166', '$189', '$214', '$279', '$339', '$399']), details: '+$5 per addtl', ...common },
    { name: '36 Images', ...tiers(SCALE_A, ['$179', '$206', '$229', '$254', '$319', '$379', '$439']), details: '+$5 per addtl', ...common },
    { name: '40 Images', ...tiers(SCALE_A, ['$189', '$216', '$239', '$264', '$329', '$389', '$449']), details: '+$5 per addtl' },
    { name: '50 Images', ...tiers(SCALE_A, ['$224', '$251', '$274', '$299', '$374', '$434', '$499']), details: '+$5 per addtl' },
  ]),
  ...group('Photography', 'Port Photos', [
    { name: 'Builders / Designers (BCD)', ...tiers(SCALE_E, ['$149', '$299', '$399', '$499', '$599', '$699']), details: '+$20 per addtl' },
    { name: 'Commercial / Retail (CR)', ...tiers(SCALE_E, ['$199', '$349', '$449', '$549', '$649', '$749']), details: '+$20 per addtl' },
    { name: 'Apartment / Multi-Family (AMF)', ...tiers(SCALE_E, ['$249', '$399', '$499', '$599', '$699', '$799']), details: '+$20 per addtl' },
  ]),
  ...group('Photography', 'Airbnb/Lease', [
    { name: 'Airbnb/Lease 12i', price: '$169', details: '+$12 per addtl', ...common },
  ]),
  ...group('Aerial & Video', 'Aerial', [
    { name: 'Aerial Mini 2i', ...tiers(SCALE_F, ['$79', '$149']), details: '+$15 MLS / +$20 PORT per addtl', ...common },
    { name: 'Aerial Standard 5i', ...tiers(SCALE_F, ['$119', '$199']), details: '+$10 MLS / +$20 PORT per addtl', ...common },
    { name: 'Aerial Curb Appeal Video 30 sec', ...tiers(SCALE_F, ['$119', '$199']), ...common },
    { name: 'Aerial Mini 2i + Curb Appeal Vid', ...tiers(SCALE_F, ['$139', '$249']) },
    { name: 'Aerial Standard 5i + Curb Appeal Vid', ...tiers(SCALE_F, ['$179', '$299']), ...common },
    { name: 'Aerial Video 2 min', ...tiers(SCALE_F, ['$249', '$349']) },
    { name: 'Aerial Mini 2i + Aerial Vid 2 min', ...tiers(SCALE_F, ['$259', '$349']) },
    { name: 'Aerial Standard 5i + Aerial Vid 2 min', ...tiers(SCALE_F, ['$299', '$399']) },
  ]),
  ...group('Aerial & Video', 'Video', [
    { name: 'SparkClips Trio', ...tiers(SCALE_G, ['$159', '$275', '$299', '$349']), ...common },
    { name: 'HD Highlight', ...tiers(SCALE_G, ['$159', '$275', '$299', '$349']), details: '30sec', ...common },
    { name: 'Full HD', ...tiers(SCALE_G, ['$319', '$399', '$449', '$499']), details: '2min' },
    { name: 'HD Highlight addon', price: '$49' },
    { name: 'Voiceover Edit', price: '$75' },
    { name: 'HD Video Reshoot', price: '$89' },
    { name: 'Green Screen Agent Video', price: '$299' },
    { name: 'Agent Listing HD Video', price: '$499' },
    { name: 'Agent Lifestyle Video', price: '$999' },
  ]),
  ...group('Photography', 'Misc Photos', [
    { name: 'Exterior Only', price: '$79', details: '8 img | +$10 per addtl', ...common },
    { name: 'Reshoot', price: '$89', details: '8 img | +$10 per addtl', ...common },
    { name: 'Mini', price: '$119', details: '12 img | +$10 per addtl', ...common },
    { name: 'Ranch (25)', price: '$299', details: '25 img | +$5 per addtl' },
    { name: 'Ranch (36)', price: '$349', details: '36 img | +$5 per addtl' },
  ]),
  ...group('Virtual/3D', 'Floor Plan', [
    { name: 'MLS 2D', ...tiers(SCALE_C, ['$69', '$99', '$119', '$149', '$169']), ...common },
    { name: 'MLS 3D/floor', ...tiers(SCALE_C, ['$99', '$124', '$149', '$174', '$199']) },
    { name: 'PORT 2D', ...tiers(SCALE_C, ['$129', '$154', '$179', '$204', '$229']) },
    { name: 'PORT 3D/floor', ...tiers(SCALE_C, ['$199', '$229', '$249', '$279', '$299']) },
    { name: 'Interactive 2D or 3D', price: '$39', details: 'up to 5 Floors' },
  ]),
  ...group('Virtual/3D', 'Matterport', [
    { name: 'MLS Std', ...tiers(SCALE_D, ['$149', '$199', '$249', '$299', '$349', '$0.06/sf']) },
    { name: 'MLS Prm', ...tiers(SCALE_D, ['$199', '$299', '$399', '$499', '$599', '$0.10/sf']) },
    { name: 'PORT Std', ...tiers(SCALE_D, ['$249', '$349', '$449', '$549', '$649', '$0.11/sf']) },
    { name: 'PORT Prm', ...tiers(SCALE_D, ['$299', '$449', '$599', '$749', '$899', '$0.15/sf']) },
    { name: 'Matterport Reel (Std)', price: '$79', details: 'For MLS & PORT Standard' },
    { name: 'Matterport Reel (Prm)', price: '$49', details: 'For MLS & PORT Premium' },
    { name: 'Matterport Reshoot (MLS)', price: '$89', details: 'Std & Prm' },
    { name: 'Matterport Reshoot (PORT)', price: '$99', details: 'Std & Prm' },
  ]),
  ...group('Virtual/3D', 'Zillow 360', [
    {
      name: 'Zillow 360 Tour',
      ...tiers(SCALE_B, ['$160', '$205', '$255', '$305', '$350', '$400', '$450']),
      details: 'Includes 360 Tour + FLP + Interactive FLP',
    },
  ]),
  ...group('Virtual/3D', 'Panorama', [
    { name: 'MLS Standard', price: '$99', details: 'up to 3 | +$29 per addtl' },
    { name: 'MLS Premium', price: '$149', details: 'up to 3 | +$49 per addtl' },
    { name: 'PORT Standard', price: '$149', details: 'up to 3 | +$49 per addtl' },
    { name: 'PORT Premium', price: '$249', details: 'up to 3 | +$79 per addtl' },
    { name: 'Agent Branding + Info Card', price: '$29' },
    { name: 'Media Hotspots', price: '$49', details: 'up to 5 | +$10 per addtl (Img + Video + BG Audio + Pano info boxes)' },
    { name: 'Add Green Screen Video Panorama', price: '$49' },
    { name: 'Voiceover (Agent recorded)', price: '$79', details: 'up to 3 | +$29 per addtl' },
  ]),
  ...group('Add-ons', 'Edits & Enhancements', [
    { name: 'Rain Blue Sky replacement', price: 'Free', ...common },
    { name: 'Blue Sky replacement', price: '$29', details: '10 img | $5 addtl', ...common },
    { name: 'Sunset Sky replacement', price: '$29', details: '10 img | $5 addtl' },
    { name: 'Green Grass enhance', price: '$29', details: '10 img | $5 per addtl', ...common },
    { name: 'Aerial Green Grass', price: '$59', details: '5 images | $10 per addtl' },
    { name: 'Bundle Aerial Green Grass', price: '$69' },
    { name: 'HueLift', price: '$39', details: '$15 per addtl' },
    { name: 'Digital Twilight', price: '$29', details: '$15 per addtl', ...common },
    { name: 'Virtual Staging', price: '$60', details: '4 Images $220' },
    { name: 'ClearPane', price: '$29', details: '10 img | $5 per addtl' },
    { name: 'TV Screen Replacement', price: '$29' },
    { name: 'Measurements', price: '$29' },
  ]),
  ...group('Add-ons', 'Marketing & Media', [
    { name: 'YouTube', price: '$29' },
    { name: 'Social Media Teaser', price: '$39', ...common },
    { name: 'Vertical Reel', price: '$39' },
    { name: 'Keepsake Photo Album', price: '$79' },
    { name: '2 MLS Marketing PORT Add-On', price: '$25' },
    { name: '5 MLS Marketing PORT Add-On', price: '$50' },
    { name: '10 MLS Marketing PORT Add-On', price: '$100' },
  ]),
  ...group('Add-ons', 'Scheduling & Fees', [
    { name: 'Weekend Rate', price: '$29', ...common },
    { name: 'Inclement Weather Return', price: '$39', ...common },
    { name: 'Cancellation', price: '$49', details: 'under 4 hrs notice', ...common },
    { name: 'Next Day Rush 10 AM', price: '$49' },
    { name: 'Same Day Rush 7 PM', price: '$79' },
    { name: 'Sunrise Time Slot', price: '$79' },
    { name: 'Twilight Time Slot', price: '$79' },
    { name: 'Night Time Slot', price: '$109' },
  ]),
  ...group('Add-ons', 'Time & Processing', [
    { name: 'MLS Extended Shoot', price: '$50', details: 'per Addtl Hour' },
    { name: 'PORT Extended Shoot', price: '$100', details: 'per Addtl Hour' },
    { name: 'Processing', price: '$100', details: 'Prorated per Hour' },
  ]),
];
