import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pageBase } from "../../src/frame/base";

const page = join(import.meta.dirname, "../..");

describe("theme.js", () => {
  const script = readFileSync(join(page, "public/theme.js"), "utf8");

  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
    document.documentElement.removeAttribute("data-theme");
  });

  it.each([
    ["light", "light"],
    ["system", "system"],
    ["dark", null],
    ["sepia", null],
    [null, null],
  ])("a stored kv-theme of %s gives data-theme %s", (stored, expected) => {
    if (stored !== null) localStorage.setItem("kv-theme", stored);
    new Function(script)();
    expect(document.documentElement.getAttribute("data-theme")).toBe(expected);
  });

  it("ignores storage that cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(() => new Function(script)()).not.toThrow();
    expect(document.documentElement.hasAttribute("data-theme")).toBe(false);
  });
});

describe("pageBase", () => {
  afterEach(() => document.head.querySelector('meta[name="kv-home"]')?.remove());

  it("resolves against the document without a kv-home element", () => {
    expect(pageBase(document).href).toBe(new URL("./", document.baseURI).href);
  });

  it("resolves the kv-home element's content", () => {
    const meta = document.createElement("meta");
    meta.name = "kv-home";
    meta.content = "shared/app/";
    document.head.append(meta);
    expect(pageBase(document).href).toBe(new URL("shared/app/", document.baseURI).href);
  });
});

// The shell refuses the dialog commands, so the page must not call the blocking dialogs.
it("the page's sources call neither alert nor confirm", () => {
  const offenders: string[] = [];
  const visit = (folder: string): void => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (/\b(alert|confirm)\s*\(/.test(readFileSync(path, "utf8"))) offenders.push(path);
    }
  };
  visit(join(page, "src"));
  visit(join(page, "public"));
  expect(offenders).toEqual([]);
});
