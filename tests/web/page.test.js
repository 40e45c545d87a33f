// The page served by a real trix-master from its webRoot, in headless Chromium: the
// static server's refusals, the splash and the menu drawn with their buttons in place,
// and the first offline contract played by a person's clicks to its results table.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const net = require("node:net");
const path = require("node:path");
const support = require("./support.js");

const tools = support.requireTools();
let fleet;
let browser;
let root;

// One raw request (no client that would tidy the target), the status line and body back.
function raw(port, request) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    let answer = "";
    socket.setTimeout(10000, () => socket.destroy(new Error("no answer within 10 s")));
    socket.on("connect", () => socket.write(request));
    socket.on("data", (d) => (answer += d.toString("latin1")));
    socket.on("end", () => resolve({ status: Number(answer.split(" ")[1]), text: answer }));
    socket.on("error", reject);
  });
}
const get = (target) => raw(fleet.masterPort, `GET ${target} HTTP/1.1\r\nHost: test\r\n\r\n`);

test.before(async () => {
  // A copy of the page beside a secret, with a link out of it and a folder in it.
  root = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "trix-site-"));
  const served = path.join(root, "site");
  fs.mkdirSync(path.join(served, "folder"), { recursive: true });
  for (const file of fs.readdirSync(support.site)) {
    if (!file.startsWith(".")) fs.copyFileSync(path.join(support.site, file), path.join(served, file));
  }
  fs.writeFileSync(path.join(root, "secret.txt"), "the secret");
  fs.symlinkSync(path.join(root, "secret.txt"), path.join(served, "escape.txt"));
  fleet = await support.startFleet(served);
  browser = await support.launch(tools);
});

test.after(async () => {
  if (browser) await browser.close();
  await support.stopFleet(fleet);
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

test("the master serves the page and refuses what is not a file of it", async () => {
  const page = await get("/trix.wasm");
  assert.strictEqual(page.status, 200);
  assert.match(page.text, /content-type: application\/wasm/i);
  const refusals = [
    ["/../secret.txt", 404],
    ["/%2e%2e/secret.txt", 404],
    ["/%2E%2E%2fsecret.txt", 404],
    ["/escape.txt", 404], // a symbolic link out of the folder
    ["/folder/", 404], // a directory: no listing
    ["/folder", 404],
    ["/.build/CMakeCache.txt", 404],
  ];
  for (const [target, status] of refusals) {
    const answer = await get(target);
    assert.strictEqual(answer.status, status, target);
    assert.doesNotMatch(answer.text, /the secret/, target);
  }
  const post = await raw(fleet.masterPort, "POST /index.html HTTP/1.1\r\nHost: test\r\nContent-Length: 0\r\n\r\n");
  assert.strictEqual(post.status, 405);
  assert.match(post.text, /allow: GET, HEAD/i);
});

test("the page loads from the master, shows the splash, then the menu with its buttons", async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${fleet.masterPort}/?speed=2`);
  const splash = await support.waitState(page, (s) => s.scenes.length && !s.scenes.includes("Menu") && s.frames >= 1, 30, "the splash");
  assert.ok(splash.width === 1280 && splash.height === 720, "the canvas fills the window");
  const menu = await support.waitState(page, (s) => s.scenes.includes("Menu") && support.item(s, "QuickMatchButton"), 30, "the menu");
  const shot = await page.screenshot();
  assert.ok((await support.distinctColours(page, shot)) > 50, "the menu is drawn, not blank");
  // The three big buttons stand in a column on the right, in order, inside the window.
  const buttons = ["Play offline", "Play online", "Quick match"].map((text) => support.labelled(menu, text));
  buttons.forEach((b, i) => assert.ok(b, `button ${i} is drawn`));
  for (const b of buttons) {
    assert.ok(b.x > 640 && b.x + b.w < 1280 && b.h >= 44, `${b.text} stands on the right, tall enough`);
  }
  assert.ok(buttons[0].y < buttons[1].y && buttons[1].y < buttons[2].y, "in order from the top");
  assert.ok(support.labelled(menu, "Change avatar") && support.labelled(menu, "Sound"));
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test("a page left at the menu draws nothing and asks for no animation frames until a click", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  // Counts the animation frames the page runs.
  await context.addInitScript(() => {
    window.trixAnimationFrames = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (call) => request((time) => {
      ++window.trixAnimationFrames;
      call(time);
    });
  });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${fleet.masterPort}/?speed=50`);
  const menu = await support.menuReady(page, 40);
  const still = async () => {
    // What the menu's start moves settles within a second; after that nothing moves.
    await support.sleep(1500);
    const before = await support.state(page);
    const framesBefore = await page.evaluate(() => window.trixAnimationFrames);
    await support.sleep(2500);
    const after = await support.state(page);
    assert.strictEqual(after.frames, before.frames, "nothing is drawn while nothing moves");
    assert.strictEqual(await page.evaluate(() => window.trixAnimationFrames), framesBefore, "no animation frame runs");
    return after;
  };
  const idle = await still();
  // The sound toggle's check mark changes: the click is drawn, then the page sleeps again.
  await support.click(page, support.labelled(menu, "Sound"));
  const clicked = await support.waitState(page, (s) => s.frames > idle.frames, 10, "a frame after the click");
  assert.ok(clicked.frames > idle.frames);
  await still();
  await context.close();
});

test("a person's clicks play the first offline contract to its results table", async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(`http://127.0.0.1:${fleet.masterPort}/?speed=4&seed=5`);
  const menu = await support.menuReady(page, 40);
  await support.click(page, support.item(menu, "OfflineButton"));
  await support.waitState(page, (s) => s.scenes.includes("Main"), 20, "the table");
  const deadline = Date.now() + 150000;
  let moves = 0;
  let results = null;
  while (!results) {
    const s = await support.state(page);
    if (Date.now() > deadline) {
      await page.screenshot({ path: path.join(require("node:os").tmpdir(), "trix-offline-stuck.png") });
      assert.fail(`the contract did not end (${moves} moves made); the page shows ` +
        s.items.filter((i) => !i.world).map((i) => i.text || i.name).join(", "));
    }
    if (support.item(s, "Results") && !support.item(s, "KingdomsPanel") && moves > 0) {
      results = s;
      break;
    }
    if (await support.playOneMove(page, s)) ++moves;
    await support.sleep(60);
  }
  assert.ok(moves >= 1, "the person made moves");
  await page.screenshot({ path: path.join(fleet.folder, "results.png") });
  // The results table lists the contract's scores; the next contract follows.
  const next = await support.waitState(page, (s) => s.contracts.length >= 1, 30, "the next contract");
  assert.strictEqual(next.contracts[0].seat, 0);
  assert.strictEqual(next.contracts[0].scores.length, 4);
  await page.close();
});
