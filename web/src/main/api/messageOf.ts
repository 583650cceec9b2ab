// The text a failure shows: a message string as it stands, an error object's message.
export function messageOf(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  return String(reason)
}
