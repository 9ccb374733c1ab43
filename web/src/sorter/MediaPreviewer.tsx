// The full-screen previewer of the sorter workspace: steps through the
// stacks and a bracket's exposures, zooms and pans, plays and trims videos,
// assigns the stack to a group and opens the annotation editor.
import { Scissors, StickyNote, VideoOff, X } from 'lucide-react';
import { type MouseEvent, type ReactNode, useCallback, useEffect, useRef, useState } from 'react';
import { useModalFocus } from '../components/useModalFocus';
import type { Theme } from '../theme/theme';
import { AnnotationEditor, type AnnotationEditorHandle, type AnnotationSummary } from './AnnotationEditor';
import { AnnotationToolbar } from './AnnotationToolbar';
import type { Point } from './annotationGeometry';
import type { Tool } from './annotationStrokes';
import { type AssetItem, IMAGE_GROUPS, UNSORTED, VIDEO_GROUPS, isVideoPath } from './assetItem';
import { GroupButtons } from './GroupButtons';
import { MediaThumbnail } from './MediaThumbnail';
import { videoStreamUrl } from './native';
import { PreviewerNotes, type PreviewerNotesState } from './PreviewerNotes';
import { PictureTools } from './PictureTools';
import { PreviewActions } from './PreviewActions';
import { PreviewNavButton } from './PreviewNavButton';
import { overlayAction, overlayButton } from './previewStyles';
import { shownExposure, wrapStep, zoomIn, zoomOut } from './previewSteps';
import { TrimPanel } from './TrimPanel';
import { typingInField, usePreviewerKeys } from './usePreviewerKeys';
import { useVideoTrim } from './useVideoTrim';
import { VideoPlayer, togglePlay } from './VideoPlayer';
import { ZoomablePicture } from './ZoomablePicture';

export const DRAW_COLOR_KEY = 'sorter_draw_color';
const NO_SUMMARY: AnnotationSummary = { canUndo: false, penPtCount: 0, isSaving: false, imgLoaded: false, hasStrokes: false };
const CENTRE: Point = { x: 0, y: 0 };

export interface MediaPreviewerProps {
  theme: Theme;
  isMobile: boolean;
  /** The stack shown (the workspace's previewStack). */
  stack: AssetItem;
  /** The stacks the previewer steps among (the workspace's previewSequence). */
  sequence: readonly AssetItem[];
  /** Sets previewStack; the workspace then picks the exposure shown first. */
  setPreviewStack: (stack: AssetItem | null) => void;
  /** The exposure of a bracket shown, kept by the workspace. */
  exposureIndex: number;
  setExposureIndex: (update: (index: number) => number) => void;
  busy: boolean;
  renameOpen: boolean;
  videoPort: number | null;
  /** The workspace's navigation chips for the header. */
  chips?: ReactNode;
  moveStack: (id: string, group: string) => void;
  openRenameModal: (stack: AssetItem, event: MouseEvent) => void;
  requestDelete: (stack: AssetItem, event: MouseEvent) => void;
  /** An annotated copy was written: the workspace rescans. */
  onAnnotationSaved: (writtenPath: string) => void;
  /** A trim succeeded: the workspace rescans its folder. */
  onTrimmed: () => void;
  /** The target shoot (the notes panel is offered only with one) and its processing notes. */
  selectedShoot?: string;
  notes?: PreviewerNotesState;
}

function storedDrawColor(): string {
  try {
    return localStorage.getItem(DRAW_COLOR_KEY) || '#ff0000';
  } catch {
    return '#ff0000';
  }
}

export function MediaPreviewer(props: MediaPreviewerProps) {
  const { theme, isMobile, stack, sequence, setPreviewStack, exposureIndex, setExposureIndex, busy, renameOpen, videoPort, selectedShoot, notes } = props;
  const [zoom, setZoom] = useState(1);
  const [pan, setPan] = useState<Point>(CENTRE);
  const [annotating, setAnnotating] = useState(false);
  const [drawColor, setDrawColor] = useState(storedDrawColor);
  const [tool, setTool] = useState<Tool>('freehand');
  const [summary, setSummary] = useState<AnnotationSummary>(NO_SUMMARY);
  const [notesOpen, setNotesOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const videoRef = useRef<HTMLVideoElement>(null);
  const editorRef = useRef<AnnotationEditorHandle>(null);

  const isBracket = stack.asset_type === 'Bracket';
  const isVideo = stack.asset_type === 'Video';
  const playable = isVideo && isVideoPath(stack.name);
  const exposures = stack.all_exposures;
  const position = sequence.findIndex((s) => s.id === stack.id);

  const video = useVideoTrim(stack.primary_path, stack.id, () => {
    props.onTrimmed();
    setPreviewStack(null);
  });

  // Another stack ends annotating.
  useEffect(() => setAnnotating(false), [stack.id]);
  useEffect(() => {
    setZoom(1);
    setPan(CENTRE);
  }, [stack, exposureIndex]);

  const close = useCallback(() => {
    setNotesOpen(false);
    setPreviewStack(null);
  }, [setPreviewStack]);

  const stepPreview = useCallback(
    (direction: 'next' | 'prev') => {
      if (sequence.length <= 1 || busy || renameOpen || annotating) return;
      const next = sequence[wrapStep(Math.max(position, 0), sequence.length, direction)];
      if (next) setPreviewStack(next);
    },
    [sequence, busy, renameOpen, annotating, position, setPreviewStack],
  );

  const stepExposure = useCallback(
    (direction: 'next' | 'prev') => {
      if (!isBracket || exposures.length === 0) return;
      setExposureIndex((index) => wrapStep(index, exposures.length, direction));
    },
    [isBracket, exposures.length, setExposureIndex],
  );

  const zoomBy = useCallback((direction: 'in' | 'out') => {
    if (direction === 'in') return setZoom(zoomIn);
    setZoom((z) => {
      const next = zoomOut(z);
      if (next === 1) setPan(CENTRE);
      return next;
    });
  }, []);

  const keysIgnored = busy || renameOpen || annotating;
  useModalFocus(rootRef, { onEscape: keysIgnored ? undefined : () => !typingInField() && close() });

  const togglePlayback = useCallback(() => togglePlay(videoRef.current), []);
  usePreviewerKeys({
    ignored: keysIgnored,
    step: stepPreview,
    stepExposure,
    zoom: zoomBy,
    togglePlay: isVideo ? togglePlayback : undefined,
    close,
  });

  const chooseColor = (color: string) => {
    setDrawColor(color);
    try {
      localStorage.setItem(DRAW_COLOR_KEY, color);
    } catch {
      // A full or refused storage keeps the colour for this session only.
    }
  };

  const { onAnnotationSaved: annotationSaved } = props;
  const onAnnotationSaved = useCallback(
    (written: string) => {
      setAnnotating(false);
      annotationSaved(written);
    },
    [annotationSaved],
  );

  const shownPath = shownExposure(stack, exposureIndex);
  const navSize = isMobile ? 40 : 60;
  const showNav = sequence.length > 1 && !annotating;
  const button = overlayButton(theme);
  const action = overlayAction(theme);

  const content = () => {
    if (isVideo) {
      if (!playable)
        return (
          <div style={{ color: '#fff', display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12 }}>
            <VideoOff size={48} />
            <span>Format not natively supported.</span>
          </div>
        );
      if (videoPort === null) return <span style={{ color: '#fff' }}>Connecting...</span>;
      return (
        <VideoPlayer
          src={videoStreamUrl(videoPort, stack.primary_path)}
          videoRef={videoRef}
          times={{ duration: video.duration, currentTime: video.currentTime }}
          onDuration={video.loaded}
          onTime={video.setCurrentTime}
        />
      );
    }
    return (
      <div style={{ position: 'relative', width: '100%', height: '100%', overflow: 'hidden' }}>
        <ZoomablePicture
          zoom={zoom}
          pan={pan}
          onPan={setPan}
          onReset={() => {
            setZoom(1);
            setPan(CENTRE);
          }}
        >
          <MediaThumbnail filePath={shownPath} theme={theme} highRes videoPort={videoPort} />
        </ZoomablePicture>
        {!annotating && (
          <span
            style={{
              position: 'absolute',
              bottom: 8,
              left: '50%',
              transform: 'translateX(-50%)',
              fontSize: 11,
              letterSpacing: 1,
              color: '#fff',
              background: 'rgba(0, 0, 0, 0.55)',
              padding: '2px 8px',
              borderRadius: 6,
            }}
          >
            LOW RES PREVIEW
          </span>
        )}
        {annotating && isBracket && (
          <AnnotationEditor
            ref={editorRef}
            filePath={shownPath}
            tool={tool}
            color={drawColor}
            onColorChange={chooseColor}
            onSave={onAnnotationSaved}
            onCancel={() => setAnnotating(false)}
            onStateChange={setSummary}
          />
        )}
      </div>
    );
  };

  return (
    <div
      ref={rootRef}
      tabIndex={-1}
      role="dialog"
      aria-modal="true"
      aria-label="Media preview"
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 1000,
        background: 'rgba(0, 0, 0, 0.95)',
        padding: isMobile ? '1rem' : '2rem',
        display: 'flex',
        flexDirection: 'column',
        gap: 12,
        outline: 'none',
      }}
    >
      <header style={{ display: 'flex', alignItems: 'center', gap: 12 }}>
        <div style={{ flex: 1, display: 'flex', gap: 6, flexWrap: 'wrap' }}>{props.chips}</div>
        {!isVideo && stack.asset_type !== 'Folder' && !annotating && (
          <PictureTools
            theme={theme}
            zoom={zoom}
            onZoom={zoomBy}
            exposureIndex={exposureIndex}
            exposureCount={isBracket ? exposures.length : 0}
            onStepExposure={stepExposure}
          />
        )}
        <div style={{ flex: 1, display: 'flex', justifyContent: 'flex-end', gap: 6 }}>
          {selectedShoot && notes && (
            <button
              type="button"
              title="Toggle Notes"
              style={{ ...button, background: notesOpen ? theme.accent : button.background }}
              onClick={() => setNotesOpen((open) => !open)}
            >
              <StickyNote size={18} />
            </button>
          )}
          <button type="button" title="Close" className="preview-close-btn" style={button} onClick={close}>
            <X size={20} />
          </button>
        </div>
      </header>

      <div style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: isMobile && notesOpen ? 'column' : 'row', gap: 12 }}>
        <div
          data-testid="preview-box"
          tabIndex={-1}
          data-autofocus
          style={{ position: 'relative', flex: 1, minHeight: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', outline: 'none' }}
        >
          {sequence.length > 1 && (
            <span
              data-testid="preview-position"
              style={{ position: 'absolute', top: 4, left: '50%', transform: 'translateX(-50%)', zIndex: 2, color: '#fff', fontSize: 13 }}
            >
              {position + 1} / {sequence.length}
            </span>
          )}
          {content()}
          {showNav &&
            (['prev', 'next'] as const).map((direction) => (
              <PreviewNavButton key={direction} direction={direction} size={navSize} disabled={busy} onStep={() => stepPreview(direction)} />
            ))}
        </div>
        {notesOpen && selectedShoot && notes && (
          <PreviewerNotes theme={theme} isMobile={isMobile} selectedShoot={selectedShoot} notes={notes} />
        )}
      </div>

      <footer style={{ display: 'flex', flexDirection: 'column', gap: 10, color: '#fff' }}>
        {!annotating && (
          <PreviewActions
            theme={theme}
            stack={stack}
            onAnnotate={() => setAnnotating(true)}
            openRenameModal={props.openRenameModal}
            requestDelete={props.requestDelete}
          />
        )}
        {video.trimOpen && playable && !annotating && (
          <TrimPanel
            theme={theme}
            points={{ inPoint: video.inPoint, outPoint: video.outPoint, duration: video.duration }}
            trimming={video.trimming}
            onSetIn={video.markIn}
            onSetOut={video.markOut}
            onTrim={() => void video.trim()}
            onClose={() => video.setTrimOpen(false)}
          />
        )}
        {annotating ? (
          <AnnotationToolbar
            theme={theme}
            tool={tool}
            color={drawColor}
            summary={summary}
            onTool={setTool}
            onColor={chooseColor}
            onFinishPath={() => editorRef.current?.commitPen()}
            onUndo={() => editorRef.current?.undo()}
            onRevert={() => editorRef.current?.revert()}
            onCancel={() => setAnnotating(false)}
            onSave={() => void editorRef.current?.save()}
          />
        ) : (
          stack.asset_type !== 'Folder' && (
            <div role="group" aria-label="Move to group" style={{ display: 'flex', gap: 8, flexWrap: 'wrap' }}>
              {playable && !video.trimOpen && (
                <button type="button" style={action} disabled={busy} onClick={() => video.setTrimOpen(true)}>
                  <Scissors size={16} /> Trim Video
                </button>
              )}
              <GroupButtons
                theme={theme}
                groups={isVideo ? VIDEO_GROUPS : IMAGE_GROUPS}
                current={stack.room_label}
                busy={busy}
                onChoose={(group) => props.moveStack(stack.id, group === stack.room_label ? UNSORTED : group)}
              />
            </div>
          )
        )}
      </footer>
    </div>
  );
}
