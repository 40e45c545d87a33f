// The browser client's figures, in headless Chromium (software GL) against a trix-master
// on loopback serving build-web/:
//   bundle     trix.wasm + trix.js, raw and gzip
//   load       navigation to the menu drawn (median of the runs)
//   frame      the program's time per frame at 1280x720 mid-trick (loop step and drawing),
//              and the page's animation-frame intervals, median and 99th percentile
// Usage: node bench/web/page_bench.js [RUNS]   (the servers of ./trix build, or TRIX_*_EXE)
// (needs ./trix web and build-node/ as ./trix test leaves them; prints one JSON line too).
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
// The servers of ./trix build unless named (TRIX_MASTER_EXE, TRIX_ZONE_EXE, ...).
const repo = path.join(__dirname, "..", "..");
for (const name of ["master", "zone", "game", "bot"]) {
  const key = `TRIX_${name.toUpperCase()}_EXE`;
  process.env[key] = process.env[key] || path.join(repo, "build", "apps", `trix-${name}`, `trix-${name}`);
}
const support = require(path.join(__dirname, "..", "..", "tests", "web", "support.js"));

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

(async () => {
  const tools = support.requireTools();
  const runs = Number(process.argv[2] || 5);
  const sizes = {};
  for (const file of ["trix.wasm", "trix.js"]) {
    const bytes = fs.readFileSync(path.join(support.site, file));
    sizes[file] = { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const fleet = await support.startFleet(support.site);
  const browser = await support.launch(tools);
  try {
    const loads = [];
    for (let run = 0; run < runs; ++run) {
      process.stderr.write(`page load ${run + 1}/${runs}\r`);
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const page = await context.newPage();
      const start = Date.now();
      // The splash is skipped: the menu is the page's first screen here.
      await page.goto(`http://127.0.0.1:${fleet.masterPort}/?speed=1000`);
      await support.waitState(page, (s) => s.scenes.includes("Menu") && support.item(s, "QuickMatchButton"), 60, "the menu");
      const times = await page.evaluate(() => window.trixTimes);
      loads.push({ toMenu: Date.now() - start, toStarted: times.started, download: times.downloaded });
      await context.close();
    }
    // Mid-trick: an offline table at a person's pace, sampled once cards are on the cloth.
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(`http://127.0.0.1:${fleet.masterPort}/?seed=5&speed=3`);
    const menu = await support.menuReady(page, 60);
    await support.click(page, support.item(menu, "OfflineButton"));
    await support.waitState(page, (s) => s.scenes.includes("Main") && support.hand(s).faces.length >= 10, 60, "the table");
    await support.sleep(1500);
    const sample = await page.evaluate(() => new Promise((resolve) => {
      const program = [];
      const intervals = [];
      let last = 0;
      const end = performance.now() + 5000;
      const tick = (now) => {
        if (last) intervals.push(now - last);
        last = now;
        program.push(Module._trix_frame_ms());
        if (now < end) requestAnimationFrame(tick); else resolve({ program, intervals });
      };
      requestAnimationFrame(tick);
    }));
    const result = {
      bundle: sizes,
      bundleGzipTotal: sizes["trix.wasm"].gzip + sizes["trix.js"].gzip,
      loadToMenuMs: { median: percentile(loads.map((l) => l.toMenu), 50), max: Math.max(...loads.map((l) => l.toMenu)) },
      programStartedMs: percentile(loads.map((l) => l.toStarted), 50),
      frameMs: { median: percentile(sample.program, 50), p99: percentile(sample.program, 99), frames: sample.program.length },
      animationFrameIntervalMs: { median: percentile(sample.intervals, 50), p99: percentile(sample.intervals, 99) },
    };
    console.log(`bundle: trix.wasm ${sizes["trix.wasm"].raw} B (gzip ${sizes["trix.wasm"].gzip} B), ` +
      `trix.js ${sizes["trix.js"].raw} B (gzip ${sizes["trix.js"].gzip} B); together ${result.bundleGzipTotal} B gzip`);
    console.log(`page load to the menu: median ${result.loadToMenuMs.median} ms, slowest ${result.loadToMenuMs.max} ms (${runs} runs)`);
    console.log(`frame at 1280x720 mid-trick: median ${result.frameMs.median.toFixed(2)} ms, p99 ${result.frameMs.p99.toFixed(2)} ms ` +
      `(${result.frameMs.frames} frames); animation-frame interval median ${result.animationFrameIntervalMs.median.toFixed(1)} ms, ` +
      `p99 ${result.animationFrameIntervalMs.p99.toFixed(1)} ms`);
    console.log(JSON.stringify(result));
  } finally {
    await browser.close();
    await support.stopFleet(fleet);
  }
})().catch((error) => {
  console.error("page_bench: " + error.message);
  process.exit(1);
});
