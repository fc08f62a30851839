// The 3-D view of a pair of STEP models: asks the comparison state for the pair's scene and
// shows one model, both overlaid with the removed and added material, or both side by side
// turning together, beside the list of the assembly's parts.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { useTexts } from '../../frame/text_context.js';
import type { SessionState } from '../../state/comparison_session.js';
import type { Position } from '../../state/result_types.js';
import { KernelModulePanel } from './KernelModulePanel.js';
import type { Orbit, Section } from './orbit.js';
import { PartList } from './PartList.js';
import { partRows } from './part_rows.js';
import { unreadableMeshes, type Scene } from './scene.js';
import { markedFaces, overlayItems, sceneBox, sideItems, type DrawItem } from './scene_items.js';
import { SolidPane, type OrbitSetter } from './SolidPane.js';
import './solid.css';

export type SceneAnswer = { scene: Scene; bytes: Uint8Array } | { none: string };

export interface SceneSource {
  scene(position: Position): Promise<unknown>;
  installKernel(): Promise<void>;
}

export interface SolidViewProps {
  session: SceneSource;
  state: Pick<SessionState, 'mode' | 'kernel' | 'result'>;
  position: Position;
  fit: number;
  finding: string | null;
  base: URL;
}

const SWATCHES = { removed: '#eb4d42', added: '#3dbd6b', before: '#5999f280', marked: '#ffc733' };

export function SolidView({ session, state, position, fit, finding, base }: SolidViewProps) {
  const { t } = useTexts();
  const { mode, kernel } = state;
  const key = `${state.result?.run_id ?? ''}:${position.id}:${kernel.state}`;
  const [shown, setShown] = useState<{ key: string; answer: SceneAnswer } | null>(null);
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const [section, setSection] = useState<Section>(null);
  const [orbit, setOrbit] = useState<Orbit | null>(null);

  useEffect(() => {
    let live = true;
    setHidden(new Set());
    setSection(null);
    session.scene(position).then((answer) => {
      if (live) setShown({ key, answer: answer as SceneAnswer });
    }, () => {
      if (live) setShown({ key, answer: { none: 'unreadable' } });
    });
    return () => {
      live = false;
    };
  }, [key]);

  const answer = shown?.key === key ? shown.answer : null;
  const scene = answer && 'scene' in answer ? answer : null;
  const prepared = useMemo(() => {
    if (!scene) return null;
    const broken = unreadableMeshes(scene.scene, scene.bytes);
    const readable = (item: DrawItem) => !broken.has(item.mesh);
    return {
      broken, readable,
      box: sceneBox(scene.scene, scene.bytes, (mesh) => !broken.has(mesh)),
      rows: partRows(scene.scene),
    };
  }, [scene]);

  const changes = [...(position.geometry ?? []), ...(position.process ?? []), ...(position.commercial ?? [])];
  const marked = useMemo(() => markedFaces(changes, finding), [position, finding]);
  const shownMode = mode === 'slider' ? 'overlay' : mode;
  const panes = useMemo(() => {
    if (!scene || !prepared) return [];
    const side = (name: 'a' | 'b') => sideItems(scene.scene, name, hidden, marked).filter(prepared.readable);
    switch (shownMode) {
      case 'a': return [{ tag: t('ui.side.a'), items: side('a') }];
      case 'b': return [{ tag: t('ui.side.b'), items: side('b') }];
      case 'split': return [{ tag: t('ui.side.a'), items: side('a') }, { tag: t('ui.side.b'), items: side('b') }];
      default: return [{
        tag: `${t('ui.side.a')} + ${t('ui.side.b')}`,
        items: overlayItems(scene.scene, hidden, marked).filter(prepared.readable),
      }];
    }
  }, [scene, prepared, hidden, marked, shownMode, t]);

  if (!answer) return <div class="kv-solid"><p class="kv-solid-message" role="status">{t('ui.solid.loading')}</p></div>;
  if (!scene || !prepared) {
    const none = (answer as { none: string }).none;
    if (none === 'kernel') {
      return (
        <div class="kv-solid">
          <p class="kv-solid-message">{t('ui.solid.unchecked')}</p>
          <KernelModulePanel kernel={kernel} install={() => void session.installKernel()} base={base} />
        </div>
      );
    }
    return <div class="kv-solid"><p class="kv-solid-message">{t(none === 'missing' ? 'ui.solid.none' : 'ui.solid.unreadable')}</p></div>;
  }

  const toggle = (part: string) => setHidden((before) => {
    const after = new Set(before);
    if (!after.delete(part)) after.add(part);
    return after;
  });
  const overlay = shownMode === 'overlay';
  const pairs = scene.scene.pairs;
  const swatch = (colour: string, text: string) => (
    <span class="kv-solid-swatch"><i style={{ background: colour }} />{text}</span>
  );
  return (
    <div class="kv-solid" data-mode={shownMode}>
      {prepared.broken.size > 0 && <p class="kv-solid-message" role="alert">{t('ui.solid.unreadable')}</p>}
      <div class="kv-solid-work">
        <div class="kv-solid-panes">
          {panes.map((pane, i) => (
            <SolidPane key={i} tag={pane.tag} bytes={scene.bytes} items={pane.items} box={prepared.box} orbit={orbit}
              section={section} fit={fit} setOrbit={setOrbit as OrbitSetter} />
          ))}
        </div>
        <PartList rows={prepared.rows} hidden={hidden} toggle={toggle} section={section} setSection={setSection} />
      </div>
      <p class="kv-solid-readout" aria-live="polite">
        {overlay && pairs.some((pair) => pair.removed || pair.added) && (
          <>{swatch(SWATCHES.removed, t('ui.solid.removed'))}{swatch(SWATCHES.added, t('ui.solid.added'))}</>
        )}
        {overlay && pairs.some((pair) => pair.moved) && swatch(SWATCHES.before, t('ui.solid.before'))}
        {marked.length > 0 && swatch(SWATCHES.marked, t('ui.solid.marked'))}
        {shownMode === 'split' && <span>{t('ui.solid.linked')}</span>}
        <span>{t('ui.solid.exact')}</span>
      </p>
    </div>
  );
}
