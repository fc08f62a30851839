import { render } from "preact";
import { MemoryStore } from "./engine/store/memory_store";
import { pageBase } from "./frame/base";
import "./frame/theme.css";

export const base = pageBase(document);
// The page's one store of engine modules.
export const modules = new MemoryStore();

render(<main aria-label="Kavrin" />, document.getElementById("app")!);
