// The translator the views receive: a message of the catalogue in the current language.
export type Translate = (key: string, args?: Record<string, unknown>) => string;
