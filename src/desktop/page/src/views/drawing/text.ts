// The texts of the drawing views: a translator bound to the page's language.
export type Translate = (key: string, args?: Record<string, unknown>) => string;
