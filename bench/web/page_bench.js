// The browser client's figures, in headless Chromium (software GL) against a trix-master
// on loopback serving build-web/:
//   bundle     trix.wasm + trix.js, raw and gzip
//   load       navigation to the menu drawn (median of the runs), and when the program
//              started and its first frame reached the canvas
//   frame      the program's time per frame at 1280x720 mid-trick (loop step and drawing, the
//              frames it drew while the person plays), and the page's animation-frame
//              intervals, median and p99
//   idle       the page left alone at the menu, at the offline table waiting for the person,
//              and in the lobby (a connection in use): the renderer's busy time (Chromium's
//              TaskDuration and ScriptDuration per second, as a share of one core), the
//              animation frames the page ran and the frames the program ran and drew, per
//              second; beside an empty page's floor measured in the same run
// Usage: node bench/web/page_bench.js [RUNS] [IDLE_SECONDS]   (defaults 5 and 30; the servers
// of ./trix build, or TRIX_*_EXE)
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

if (process.argv.includes("--help")) {
  console.log("Usage: node bench/web/page_bench.js [RUNS] [IDLE_SECONDS]\n" +
    "Measures the bundle, RUNS page loads to the menu (default 5), the frame time mid-trick, and the\n" +
    "page's CPU left alone for IDLE_SECONDS (default 30) at the menu, the table and in the lobby,\n" +
    "beside an empty page's floor.");
  process.exit(0);
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

// Counts the animation frames a page runs (its own and the program's).
function countAnimationFrames() {
  window.trixAnimationFrames = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (call) => request((time) => {
    ++window.trixAnimationFrames;
    call(time);
  });
}

async function newPage(browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(countAnimationFrames);
  const page = await context.newPage();
  return { context, page, cdp: await context.newCDPSession(page) };
}

// The page left alone for some seconds: its renderer's busy time and its frames, per second.
async function idle(tab, seconds, what, program = true) {
  await tab.cdp.send("Performance.enable");
  await support.sleep(1000);
  const metrics = async () => Object.fromEntries(
    (await tab.cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const counts = () => tab.page.evaluate((withProgram) => ({
    animationFrames: window.trixAnimationFrames,
    run: withProgram ? JSON.parse(Module.UTF8ToString(Module._trix_state())).framesRun : 0,
    drawn: withProgram ? Module._trix_frames_drawn() : 0,
  }), program);
  const before = await metrics();
  const countsBefore = await counts();
  const start = Date.now();
  for (let left = seconds; left > 0; left -= 5) {
    process.stderr.write(`idle ${what}: ${seconds - left}/${seconds} s   \r`);
    await support.sleep(Math.min(5, left) * 1000);
  }
  const after = await metrics();
  const countsAfter = await counts();
  const wall = (Date.now() - start) / 1000;
  const perSecond = (a, b) => (b - a) / wall;
  return {
    seconds: wall,
    taskPercent: (100 * perSecond(before.TaskDuration, after.TaskDuration)),
    scriptPercent: (100 * perSecond(before.ScriptDuration, after.ScriptDuration)),
    animationFramesPerSecond: perSecond(countsBefore.animationFrames, countsAfter.animationFrames),
    framesRunPerSecond: perSecond(countsBefore.run, countsAfter.run),
    framesDrawnPerSecond: perSecond(countsBefore.drawn, countsAfter.drawn),
  };
}

// The offline table waits for the person: a card to play, the contract to choose or the doubles.
const waitsForPerson = (s) => s.scenes.includes("Main") &&
  (s.localTurn || support.item(s, "DoublesDialog") || support.item(s, "KingdomsPanel"));

(async () => {
  const tools = support.requireTools();
  const runs = Number(process.argv[2] || 5);
  const idleSeconds = Number(process.argv[3] || 30);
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
      loads.push({ toMenu: Date.now() - start, toStarted: times.started, toFirstFrame: times.firstFrame });
      await context.close();
    }

    // The floor: an empty page, left alone as long.
    const empty = await newPage(browser);
    await empty.page.goto("about:blank");
    const floor = await idle(empty, idleSeconds, "an empty page", false);
    await empty.context.close();

    // The menu, once what its start moves has settled.
    const menuTab = await newPage(browser);
    await menuTab.page.goto(`http://127.0.0.1:${fleet.masterPort}/?seed=5`);
    await support.menuReady(menuTab.page, 60);
    await support.sleep(2000);
    const atMenu = await idle(menuTab, idleSeconds, "the menu");
    await menuTab.context.close();

    // Mid-trick: an offline table at a person's pace, the person's moves made as they come;
    // the program's time of each frame it drew.
    const tableTab = await newPage(browser);
    const page = tableTab.page;
    await page.goto(`http://127.0.0.1:${fleet.masterPort}/?seed=5&speed=3`);
    const menu = await support.menuReady(page, 60);
    await support.click(page, support.item(menu, "OfflineButton"));
    await support.waitState(page, (s) => s.scenes.includes("Main") && support.hand(s).faces.length >= 10, 60, "the table");
    await page.evaluate(() => {
      const sample = (window.trixSample = { program: [], intervals: [], last: 0, drawn: Module._trix_frames_drawn(), on: true });
      const tick = (now) => {
        if (!sample.on) return;
        if (sample.last) sample.intervals.push(now - sample.last);
        sample.last = now;
        const drawn = Module._trix_frames_drawn();
        if (drawn !== sample.drawn) sample.program.push(Module._trix_frame_ms());
        sample.drawn = drawn;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    for (const end = Date.now() + 8000; Date.now() < end;) {
      await support.playOneMove(page, await support.state(page));
      await support.sleep(250);
    }
    const sample = await page.evaluate(() => {
      window.trixSample.on = false;
      return window.trixSample;
    });
    // Then the table waiting for the person's move, left alone.
    await support.waitState(page, waitsForPerson, 120, "the table waiting for the person");
    await support.sleep(2000);
    const atTable = await idle(tableTab, idleSeconds, "the table");
    await tableTab.context.close();

    // The lobby: a connection to the master in use.
    const lobbyTab = await newPage(browser);
    await lobbyTab.page.goto(`http://127.0.0.1:${fleet.masterPort}/?seed=5`);
    const lobbyMenu = await support.menuReady(lobbyTab.page, 60);
    await support.click(lobbyTab.page, support.item(lobbyMenu, "OnlineButton"));
    await support.waitState(lobbyTab.page, (s) => s.scenes.includes("Lobby"), 30, "the lobby");
    await support.sleep(2000);
    const inLobby = await idle(lobbyTab, idleSeconds, "the lobby");
    await lobbyTab.context.close();

    const result = {
      bundle: sizes,
      bundleGzipTotal: sizes["trix.wasm"].gzip + sizes["trix.js"].gzip,
      loadToMenuMs: { median: percentile(loads.map((l) => l.toMenu), 50), max: Math.max(...loads.map((l) => l.toMenu)) },
      programStartedMs: percentile(loads.map((l) => l.toStarted), 50),
      firstFrameMs: percentile(loads.map((l) => l.toFirstFrame), 50),
      frameMs: { median: percentile(sample.program, 50), p99: percentile(sample.program, 99), frames: sample.program.length },
      animationFrameIntervalMs: { median: percentile(sample.intervals, 50), p99: percentile(sample.intervals, 99) },
      idle: { emptyPage: floor, menu: atMenu, table: atTable, lobby: inLobby },
    };
    console.log(`bundle: trix.wasm ${sizes["trix.wasm"].raw} B (gzip ${sizes["trix.wasm"].gzip} B), ` +
      `trix.js ${sizes["trix.js"].raw} B (gzip ${sizes["trix.js"].gzip} B); together ${result.bundleGzipTotal} B gzip`);
    console.log(`page load to the menu: median ${result.loadToMenuMs.median} ms, slowest ${result.loadToMenuMs.max} ms (${runs} runs); ` +
      `program started at ${result.programStartedMs.toFixed(0)} ms, first frame at ${result.firstFrameMs.toFixed(0)} ms (page clock, median)`);
    console.log(`frame at 1280x720 mid-trick: median ${result.frameMs.median.toFixed(2)} ms, p99 ${result.frameMs.p99.toFixed(2)} ms ` +
      `(${result.frameMs.frames} frames); animation-frame interval median ${result.animationFrameIntervalMs.median.toFixed(1)} ms, ` +
      `p99 ${result.animationFrameIntervalMs.p99.toFixed(1)} ms`);
    for (const [name, figures] of Object.entries(result.idle)) {
      console.log(`idle ${idleSeconds} s, ${name}: tasks ${figures.taskPercent.toFixed(3)} % of a core ` +
        `(script ${figures.scriptPercent.toFixed(3)} %), ${figures.animationFramesPerSecond.toFixed(2)} animation frames/s, ` +
        `program frames ${figures.framesRunPerSecond.toFixed(2)} run/s, ${figures.framesDrawnPerSecond.toFixed(2)} drawn/s`);
    }
    console.log(JSON.stringify(result));
  } finally {
    await browser.close();
    await support.stopFleet(fleet);
  }
})().catch((error) => {
  console.error("page_bench: " + error.message);
  process.exit(1);
});
