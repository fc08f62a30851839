// The time in UTC to the second: 2026-01-02T03:04:05Z.
export const utcSeconds = (now: Date = new Date()): string => `${now.toISOString().slice(0, 19)}Z`;
