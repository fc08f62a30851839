import './start.css';
import { useRef } from 'preact/hooks';
import { useTexts } from '../../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';
import { ClearStorageRow, holdsKept } from './ClearStorageRow.js';
import { DeliveryZone } from './DeliveryZone.js';
import { KeptList } from './KeptList.js';
import { KernelModulePanel } from '../solid/KernelModulePanel.js';
import { ProjectDifference, type Difference } from './ProjectDifference.js';

interface Pending {
  project?: { reference?: string | null };
  differs?: { a?: Difference | null; b?: Difference | null };
}

// The work area while there is no result: the two deliveries, the start of the comparison, the
// sample, projects and the items kept on this computer.
export function StartPage({ session, state, loadSample, base }: { session: ComparisonSession; state: SessionState; loadSample: () => Promise<void>; base: URL }) {
  const { t } = useTexts();
  const projectInput = useRef<HTMLInputElement>(null);
  const ready = state.engine === 'ready';
  const pending = state.pending as Pending | null;
  const bothRead = Boolean(state.sides.a?.info && state.sides.b?.info);
  const reference = pending?.project?.reference;
  return (
    <div class="kv-start-grid">
      <section class="kv-start">
        <h1 class="kv-start-title">{t('ui.start.title')}</h1>
        <p>{t('ui.start.lead')}</p>
        <p class="kv-muted">{t('ui.start.formats')}</p>
        {pending && (
          <>
            <div class="kv-notice kv-info" role="status">
              <span>{reference ? <><strong>{reference}</strong> · </> : null}{t('ui.project.waiting')}</span>
              <button type="button" class="kv-button" data-action="new" onClick={() => session.reset()}>{t('ui.top.new')}</button>
            </div>
            {(['a', 'b'] as const).map((side) => {
              const difference = pending.differs?.[side];
              return difference ? <ProjectDifference key={side} side={side} difference={difference} /> : null;
            })}
          </>
        )}
        <div class="kv-zones">
          <DeliveryZone session={session} state={state} side="a" />
          <DeliveryZone session={session} state={state} side="b" />
        </div>
        <div class="kv-row kv-start-actions">
          {!pending && (
            <button type="button" class="kv-cta" data-action="compare" disabled={!bothRead || !ready}
              onClick={() => void session.compare()}>{t('ui.start.compare')}</button>
          )}
          {!pending && (
            <button type="button" class="kv-button kv-line" data-action="sample" disabled={!ready}
              onClick={() => void loadSample().catch(() => {})}>{t('hero.demo_action')}</button>
          )}
          <button type="button" class="kv-button" data-action="project-open" disabled={!ready}
            onClick={() => projectInput.current?.click()}>{t('ui.project.open')}</button>
          <button type="button" class="kv-button" data-action="libraries" onClick={() => session.view({ dialog: 'library' })}>
            {t('ui.top.libraries')}
          </button>
          {!bothRead && !pending && <span class="kv-muted">{t('ui.start.need_both')}</span>}
          <input ref={projectInput} type="file" hidden accept=".kavrin" onChange={(event) => {
            const input = event.currentTarget;
            const file = input.files?.[0];
            input.value = '';
            if (file) void session.openProject(file, null);
          }} />
        </div>
        <p class="kv-muted kv-small">{t('ui.start.demo_note')}</p>
        <KernelModulePanel kernel={state.kernel} install={() => void session.installKernel()} base={base} />
        {holdsKept(state) && (
          <section class="kv-kept-section">
            <h3 class="kv-kept-title">{t('ui.storage.title')}</h3>
            <KeptList session={session} state={state} kind="projects" onOpen={(item) => {
              void session.keptContent('projects', item.id).then((bytes) => {
                if (bytes) return session.openProject(new Blob([bytes as BlobPart]), item.id);
              });
            }} />
            <ClearStorageRow session={session} state={state} />
          </section>
        )}
      </section>
    </div>
  );
}
