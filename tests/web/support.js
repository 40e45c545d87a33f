// What the browser tests share: the tools (Chromium, playwright-core, the built page),
// a fleet of real servers on free loopback ports, and reading and clicking the page.
"use strict";

const childProcess = require("node:child_process");
const fs = require("node:fs");
const dgram = require("node:dgram");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");

const repo = path.resolve(__dirname, "..", "..");
const site = process.env.TRIX_WEB_SITE || path.join(repo, "build-web");
const nodeTools = process.env.TRIX_NODE_TOOLS || path.join(repo, "build-node");
const secret = "browser-test-registration-id";

function findOnPath(names) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  return null;
}

// The tools, or a reason why not. Outside CI a missing tool skips the file (exit 77);
// under CI it fails.
function requireTools() {
  const missing = [];
  const chromium = process.env.TRIX_CHROMIUM || findOnPath(["chromium", "chromium-browser"]);
  if (!chromium) missing.push("chromium (apt-get install chromium)");
  let playwright = null;
  try {
    playwright = require(path.join(nodeTools, "node_modules", "playwright-core"));
  } catch {
    missing.push("playwright-core (npm install --prefix build-node playwright-core)");
  }
  if (!fs.existsSync(path.join(site, "trix.wasm"))) missing.push("the page (./trix web)");
  for (const exe of ["TRIX_MASTER_EXE", "TRIX_ZONE_EXE", "TRIX_GAME_EXE", "TRIX_BOT_EXE"]) {
    if (!process.env[exe]) missing.push(exe);
  }
  if (missing.length) {
    const text = "browser tests: missing " + missing.join(", ");
    if (process.env.CI === "true") {
      console.error(text + "; under CI they must run");
      process.exit(1);
    }
    console.log(text + "; skipped (./trix test installs them)");
    process.exit(77);
  }
  return { chromium, playwright };
}

async function portIsFree(port) {
  const tcp = await new Promise((resolve) => {
    const server = net.createServer();
    server.once("error", () => resolve(false));
    server.listen(port, "127.0.0.1", () => server.close(() => resolve(true)));
  });
  if (!tcp) return false;
  return new Promise((resolve) => {
    const socket = dgram.createSocket("udp4");
    socket.once("error", () => resolve(false));
    socket.bind(port, "127.0.0.1", () => socket.close(() => resolve(true)));
  });
}

// A block of 128 ports below the ephemeral range, held by a lock file for as long as the
// returned holder runs: the same blocks and locks as the native tests' ports, so the suites
// never take each other's ports. flock(1) holds the lock while its child (cat) waits on us.
const kFirstPort = 10240;
const kPortBlock = 128;
async function lockedPortBlock() {
  const folder = path.join(os.tmpdir(), "trix-test-ports");
  fs.mkdirSync(folder, { recursive: true });
  const blocks = Math.floor((32768 - kFirstPort) / kPortBlock);
  const start = Math.floor(Math.random() * blocks);
  for (let tried = 0; tried < blocks; ++tried) {
    const port = kFirstPort + ((start + tried) % blocks) * kPortBlock;
    const holder = childProcess.spawn("flock", ["-n", path.join(folder, `${port}.lock`), "cat"],
      { stdio: ["pipe", "ignore", "ignore"] });
    const refused = await Promise.race([
      new Promise((resolve) => holder.once("exit", () => resolve(true))),
      sleep(150).then(() => false),
    ]);
    if (refused) continue;
    if (await portIsFree(port)) return { port, release: () => holder.stdin.end() };
    holder.stdin.end();
  }
  throw new Error("no free block of ports on loopback");
}

// A process whose output is kept, waited on with a bounded wait, and always stopped.
class Child {
  constructor(exe, args, env) {
    this.output = "";
    this.process = childProcess.spawn(exe, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
    this.exited = new Promise((resolve) => this.process.once("exit", (code, signal) => resolve({ code, signal })));
    this.process.stdout.on("data", (d) => (this.output += d));
    this.process.stderr.on("data", (d) => (this.output += d));
  }
  async waitFor(text, seconds) {
    const deadline = Date.now() + seconds * 1000;
    while (!this.output.includes(text)) {
      if (Date.now() > deadline || this.process.exitCode !== null) {
        throw new Error(`"${text}" did not appear within ${seconds} s; output:\n${this.output}`);
      }
      await sleep(50);
    }
  }
  async stop() {
    if (this.process.exitCode !== null || this.process.signalCode !== null) return;
    this.process.kill("SIGTERM");
    const late = setTimeout(() => this.process.kill("SIGKILL"), 10000);
    await this.exited;
    clearTimeout(late);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// trix-master and trix-zone on loopback, the master serving webRoot.
async function startFleet(webRoot) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "trix-browser-"));
  const ports = await lockedPortBlock();
  const base = ports.port;
  const masterPort = base;
  const zonePort = base + 2;
  const quoted = (p) => JSON.stringify(p);
  fs.writeFileSync(path.join(folder, "master.toml"),
    `ip = "127.0.0.1"\nport = ${masterPort}\nallowGuests = true\nguestName = "Guest"\n` +
    `gameServerRegistrationId = "${secret}"\ndatabasePath = ${quoted(path.join(folder, "accounts.s3db"))}\n` +
    `logPath = ${quoted(path.join(folder, "master.log"))}\n` + (webRoot ? `webRoot = ${quoted(webRoot)}\n` : ""));
  fs.writeFileSync(path.join(folder, "game.toml"),
    `maxPlayers = 4\ncloseWhenEmpty = true\ngameServerRegistrationId = "${secret}"\n` +
    `logPath = ${quoted(path.join(folder, "game.log"))}\n`);
  fs.writeFileSync(path.join(folder, "zone.toml"),
    `zoneServerIp = "127.0.0.1"\nzoneServerPort = ${zonePort}\nmasterServerIp = "127.0.0.1"\n` +
    `masterServerPort = ${masterPort}\ngameServerBinaryPath = ${quoted(process.env.TRIX_GAME_EXE)}\n` +
    `gameServerConfig = ${quoted(path.join(folder, "game.toml"))}\nmaxGameServers = 8\n` +
    `logPath = ${quoted(path.join(folder, "zone.log"))}\n`);
  const fleet = { folder, masterPort, children: [], ports };
  try {
    const master = new Child(process.env.TRIX_MASTER_EXE, ["--config", path.join(folder, "master.toml")]);
    fleet.children.push(master);
    await master.waitFor("Master server started", 20);
    const zone = new Child(process.env.TRIX_ZONE_EXE, ["--config", path.join(folder, "zone.toml")]);
    fleet.children.push(zone);
    await zone.waitFor("Zone server started", 20);
  } catch (error) {
    await stopFleet(fleet);
    throw error;
  }
  return fleet;
}

function startBot(fleet, name, extra = []) {
  const bot = new Child(process.env.TRIX_BOT_EXE,
    ["--master", `127.0.0.1:${fleet.masterPort}`, "--name", name, "--format=jsonl", ...(process.env.TRIX_BOT_LOG ? ["--log"] : []), ...extra]);
  fleet.children.push(bot);
  return bot;
}

async function stopFleet(fleet) {
  if (!fleet) return;
  // Bots and the zone first: the zone ends the game servers it started.
  for (const child of [...fleet.children].reverse()) await child.stop();
  fleet.ports.release();
  // TRIX_KEEP_LOGS=1 keeps the servers' logs for a look after a failure.
  if (process.env.TRIX_KEEP_LOGS) console.log("the servers' logs are in " + fleet.folder);
  else fs.rmSync(fleet.folder, { recursive: true, force: true });
}

async function launch(tools) {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return tools.playwright.chromium.launch({ executablePath: tools.chromium, args });
}

async function state(page) {
  // Asked only once the program runs (onStarted); before that the page is still loading.
  return JSON.parse(await page.evaluate(() =>
    window.trixTimes && window.trixTimes.started ? Module.UTF8ToString(Module._trix_state()) : "{}"));
}

// Polls the page's state until check(state) is truthy; returns it.
async function waitState(page, check, seconds, what) {
  const deadline = Date.now() + seconds * 1000;
  let last = {};
  for (;;) {
    last = await state(page);
    if (last.scenes && check(last)) return last;
    if (Date.now() > deadline) {
      throw new Error(`${what} did not happen within ${seconds} s; the page shows ${JSON.stringify(last.scenes)}: ` +
        (last.items || []).map((i) => i.text || i.name).join(", "));
    }
    await sleep(100);
  }
}

const item = (s, name) => (s.items || []).find((i) => i.name === name);
const labelled = (s, text) => (s.items || []).find((i) => i.text === text && !i.world);

async function click(page, box) {
  await page.mouse.click(box.x + box.w / 2, box.y + box.h / 2);
}

// Counts the distinct colours of a screenshot, decoded by the page itself.
async function distinctColours(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = "data:image/png;base64," + base64;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4 * 97) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  }, png.toString("base64"));
}

module.exports = {
  site, requireTools, startFleet, startBot, stopFleet, launch, state, waitState, item, labelled, click,
  distinctColours, sleep, lockedPortBlock,
};

// The local hand: the card faces along the bottom edge; the playable ones stand higher than
// the lowest of them. When the table waits for this seat and none stands higher, every card
// may be played: all stand lifted alike.
function hand(s) {
  const faces = (s.items || []).filter((i) => i.world && i.name === "Face" && i.y + i.h > s.height - 40);
  const resting = Math.max(...faces.map((f) => f.y));
  const playable = faces.filter((f) => f.y < resting - 4);
  return { faces, playable: playable.length || !s.localTurn ? playable : faces };
}

const kContracts = ["King of Hearts", "Queens", "Latches", "Diamonds", "Trix"];

// One move of a person at the offline or online table, when the table waits for one:
// a contract (the first offered), the doubles (none picked, confirmed with OK), or a
// playable card.
async function playOneMove(page, s) {
  const submit = labelled(s, "OK");
  if (submit && item(s, "DoublesDialog")) {
    await click(page, submit);
    return "doubles";
  }
  // The contracts offered are the buttons on the contracts' panel (the results beside it
  // name the contracts too).
  const panel = item(s, "KingdomsPanel");
  const inside = (i) => panel && i.x >= panel.x && i.y >= panel.y && i.x + i.w <= panel.x + panel.w &&
    i.y + i.h <= panel.y + panel.h;
  for (const name of kContracts) {
    const button = (s.items || []).find((i) => !i.world && i.text === name && i.h >= 30 && inside(i));
    if (button && !item(s, "KingdomText")?.text) {
      await click(page, button);
      return "contract";
    }
  }
  // A card the table refuses stays in the hand: the next try takes the next one (a card
  // under the pointer stands higher too, so the look alone can mislead).
  const { faces, playable } = hand(s);
  if (faces.length !== lastHandSize) {
    lastHandSize = faces.length;
    tries = 0;
  }
  if (playable.length) {
    await click(page, playable[tries++ % playable.length]);
    await page.mouse.move(2, 2);
    return "card";
  }
  return null;
}
let lastHandSize = -1;
let tries = 0;

module.exports.hand = hand;
module.exports.playOneMove = playOneMove;

// The menu's house advert (shown now and then over a screen) is closed as a person would.
async function menuReady(page, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    await waitState(page, (x) => x.scenes.includes("Menu") && item(x, "QuickMatchButton"), seconds, "the menu");
    // The advert opens a few frames after the menu, when it opens at all.
    await sleep(800);
    const s = await state(page);
    const close = item(s, "CloseAd");
    if (!close) return s;
    await click(page, close);
    await sleep(300);
    if (Date.now() > deadline) throw new Error("the advert over the menu did not close");
  }
}
module.exports.menuReady = menuReady;
