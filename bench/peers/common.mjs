// Timing shared by the node peers: CPU time of the process (every thread) and the fresh pages
// it touched (minor page faults), the first run of a step in a fresh process and the median of
// five warm runs; the peak resident memory of a step less the memory before it.
import fs from "node:fs";

export const WARM_RUNS = 5;

function cpuMs(since) {
  const d = process.cpuUsage(since);
  return (d.user + d.system) / 1e3;
}

const minorFaults = () => process.resourceUsage().minorPageFault;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

export async function measure(step) {
  const times = [], faults = [];
  let result;
  for (let i = 0; i <= WARM_RUNS; ++i) {
    const f0 = minorFaults();
    const t0 = process.cpuUsage();
    result = await step();
    times.push(cpuMs(t0));
    faults.push(minorFaults() - f0);
  }
  const warm = times.slice(1).sort((a, b) => a - b);
  return { first_ms: times[0], warm_ms: warm[Math.floor(WARM_RUNS / 2)], min_ms: warm[0], max_ms: warm[WARM_RUNS - 1],
           first_faults: faults[0], warm_faults: median(faults.slice(1)), result };
}

function statusKb(key) {
  const m = fs.readFileSync("/proc/self/status", "utf8").match(new RegExp(`^${key}:\\s+(\\d+)`, "m"));
  return m ? Number(m[1]) : 0;
}

// The peak resident memory of `step` less the memory before it, against the file's size.
export async function memory(path, step) {
  const before = statusKb("VmRSS") * 1024;
  fs.writeFileSync("/proc/self/clear_refs", "5");  // resets the peak to the current amount
  await step();
  const peak = statusKb("VmHWM") * 1024 - before;
  const size = fs.statSync(path).size;
  return { peak_MB: peak / 1e6, file_MB: size / 1e6, x_file: peak / size };
}

// The threads of the process, by name.
export function threads() {
  const names = {};
  for (const t of fs.readdirSync("/proc/self/task")) {
    const n = fs.readFileSync(`/proc/self/task/${t}/comm`, "utf8").trim();
    names[n] = (names[n] || 0) + 1;
  }
  return names;
}

export function print(out) {
  delete out.result;
  console.log(JSON.stringify(out));
}
