// A client of the headless runner for the scripts that make the repository's example files:
// one request at a time, each answer awaited, a refusal thrown with its message.
import { spawn } from 'node:child_process'
import { createInterface } from 'node:readline'

export function startRunner(runnerPath, dataHome) {
  const child = spawn(runnerPath, [], { env: { ...process.env, XDG_DATA_HOME: dataHome } })
  const waiting = []
  createInterface({ input: child.stdout }).on('line', (line) => waiting.shift()(JSON.parse(line)))
  child.stderr.pipe(process.stderr)
  const exited = new Promise((resolve) => child.once('exit', resolve))
  return {
    call(cmd, args = {}) {
      return new Promise((resolve, reject) => {
        waiting.push((answer) => ('ok' in answer ? resolve(answer.ok) : reject(new Error(`${cmd}: ${answer.err}`))))
        child.stdin.write(JSON.stringify({ cmd, args }) + '\n')
      })
    },
    end() {
      child.stdin.end()
      return exited
    },
  }
}
