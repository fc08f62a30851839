// Two stacked rhombi and the product's name.
export function BrandMark() {
  return (
    <span class="kv-brand">
      <svg width="22" height="22" viewBox="0 0 22 22" aria-hidden="true">
        <path d="M11 1 L20 6 L11 11 L2 6 Z" fill="none" stroke="var(--kv-muted)" stroke-width="1.2" stroke-dasharray="2 1.5" />
        <path d="M11 10 L20 15 L11 20 L2 15 Z" fill="var(--kv-bg)" stroke="var(--kv-ink)" stroke-width="1.4" />
      </svg>
      <span class="kv-brand-name">Kavrin</span>
    </span>
  );
}
