// The previewer's tools while annotating: tool choice, colour, undo, revert, cancel and save.
import type { Theme } from '../theme/theme';
import type { AnnotationSummary } from './AnnotationEditor';
import type { Tool } from './annotationStrokes';
import { overlayAction } from './previewStyles';

const TOOLS: Array<[Tool, string]> = [
  ['freehand', 'Free'],
  ['pen', 'Pen'],
  ['line', 'Line'],
];

export interface AnnotationToolbarProps {
  theme: Theme;
  tool: Tool;
  color: string;
  summary: AnnotationSummary;
  onTool: (tool: Tool) => void;
  onColor: (color: string) => void;
  onFinishPath: () => void;
  onUndo: () => void;
  onRevert: () => void;
  onCancel: () => void;
  onSave: () => void;
}

export function AnnotationToolbar(props: AnnotationToolbarProps) {
  const { theme, tool, color, summary } = props;
  const drawn = summary.hasStrokes || summary.penPtCount > 0;
  const button = { ...overlayAction(theme), border: '2px solid transparent' };
  return (
    <div role="toolbar" aria-label="Annotation tools" style={{ display: 'flex', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
      {TOOLS.map(([key, label]) => (
        <button
          key={key}
          type="button"
          aria-pressed={tool === key}
          onClick={() => props.onTool(key)}
          style={{ ...button, borderColor: tool === key ? color : 'transparent' }}
        >
          {label}
        </button>
      ))}
      {tool === 'pen' && summary.penPtCount > 1 && (
        <button type="button" style={button} onClick={props.onFinishPath}>
          Finish Path
        </button>
      )}
      <label
        title="Stroke color"
        style={{ width: 28, height: 28, borderRadius: '50%', background: color, border: '2px solid #fff', cursor: 'pointer', overflow: 'hidden' }}
      >
        <input
          type="color"
          aria-label="Stroke color"
          value={color}
          onChange={(event) => props.onColor(event.currentTarget.value)}
          style={{ opacity: 0, width: '100%', height: '100%', cursor: 'pointer' }}
        />
      </label>
      <button type="button" style={button} disabled={!summary.canUndo} onClick={props.onUndo}>
        Undo
      </button>
      <button type="button" style={button} disabled={!drawn} onClick={props.onRevert}>
        Revert
      </button>
      <button type="button" style={button} onClick={props.onCancel}>
        Cancel
      </button>
      <button
        type="button"
        style={{ ...button, background: theme.accent }}
        disabled={summary.isSaving || !summary.imgLoaded || !drawn}
        onClick={props.onSave}
      >
        {summary.isSaving ? 'Saving…' : 'Save'}
      </button>
    </div>
  );
}
