// The Workspace's answer to a view's events: one handler per event, named as
// the event in camelCase ("add-child" → `addChild`), taking the event's
// arguments. Typing a handler group by its view's emits lets vue-tsc check
// the wiring in both directions.
type CamelCase<S extends string> = S extends `${infer Head}-${infer Tail}` ? `${Head}${Capitalize<CamelCase<Tail>>}` : S

export type Handlers<Emits extends Record<string, unknown[]>> = {
  [Event in keyof Emits & string as CamelCase<Event>]: (...args: Emits[Event]) => unknown
}
