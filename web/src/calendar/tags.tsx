// The colour and icon of each service tag on a shoot's card.
import { Camera, Globe, House, LayoutTemplate, Moon, Plane, Ruler, Video, type LucideIcon } from 'lucide-react';

export interface TagLook {
  colour: string;
  Icon: LucideIcon;
}

const TAG_LOOKS: Record<string, TagLook> = {
  Aerials: { colour: '#27ae60', Icon: Plane },
  Video: { colour: '#e74c3c', Icon: Video },
  'Floor Plan': { colour: '#9b59b6', Icon: LayoutTemplate },
  Matterport: { colour: '#f39c12', Icon: Globe },
  Zillow: { colour: '#006aff', Icon: House },
  Measurement: { colour: '#17a2b8', Icon: Ruler },
  Twilight: { colour: '#34495e', Icon: Moon },
};

const OTHER_TAG: TagLook = { colour: '#27ae60', Icon: Camera };

export function tagLook(tag: string): TagLook {
  return Object.hasOwn(TAG_LOOKS, tag) ? (TAG_LOOKS[tag] as TagLook) : OTHER_TAG;
}
