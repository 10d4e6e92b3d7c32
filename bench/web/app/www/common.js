// The work both programs do; `report(line)` reaches the program's output.
// Sequential round trips, timed in windows: the median window leaves out the machine's
// scheduling spikes, which moved one long run's mean by a third from run to run.
const ROUND_TRIP_WINDOWS = 9;
const ROUND_TRIPS_PER_WINDOW = 500;
async function serving(report) {
  // The earlier phases' trailing messages and garbage settle first, so that each program is
  // measured serving files from a quiet page.
  await new Promise((resolve) => setTimeout(resolve, 500));
  let start = performance.now();
  const big = await (await fetch('big.bin')).arrayBuffer();
  report('BENCH big_ms ' + (performance.now() - start).toFixed(1) + ' ' + big.byteLength);
  start = performance.now();
  const sizes = await Promise.all(Array.from({ length: 1000 }, (_, i) =>
    fetch('small/' + i + '.txt').then((r) => r.arrayBuffer()).then((b) => b.byteLength)));
  report('BENCH small_ms ' + (performance.now() - start).toFixed(1) + ' ' + sizes.reduce((a, b) => a + b, 0));
}
