// Online in the browser against the real fleet: guest entry and the lobby listing a room
// that a trix-bot made, a quick match that seats the browser there with three bots, and the
// whole match of 20 contracts played by the browser's clicks, every contract's scores the
// same at the browser's table as at the bots'.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const support = require("./support.js");

const tools = support.requireTools();
const speed = Number(process.env.TRIX_MATCH_SPEED || 60); // the table's pace, the same for the page and the bots
let fleet;
let browser;

test.before(async () => {
  fleet = await support.startFleet(support.site);
  browser = await support.launch(tools);
});

test.after(async () => {
  if (browser) await browser.close();
  await support.stopFleet(fleet);
});

// The bot's contract lines (JSON objects), in order.
const contractsOf = (bot) =>
  bot.output.split("\n").filter((l) => l.startsWith("{") && l.includes('"contract"')).map((l) => JSON.parse(l));

test("a guest sees a bot's room in the lobby and quick-matches into it with three bots", async () => {
  const maker = support.startBot(fleet, "Amal", ["--create", "--speed", String(speed)]);
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${fleet.masterPort}/?speed=${speed}&seed=11`);

  let s = await support.menuReady(page, 40);
  await support.click(page, support.item(s, "OnlineButton"));
  s = await support.waitState(page, (x) => x.scenes.includes("Lobby") && (x.items || []).some((i) => i.name === "Name" && i.text === "Amal"),
    30, "the lobby listing Amal's room");
  await support.click(page, support.labelled(s, "Menu"));
  s = await support.menuReady(page, 20);
  await support.click(page, support.item(s, "QuickMatchButton"));
  await support.waitState(page, (x) => x.scenes.includes("Main"), 20, "the quick match's table");
  support.startBot(fleet, "Badr", ["--speed", String(speed)]);
  support.startBot(fleet, "Coral", ["--speed", String(speed)]);

  // The match starts: the three bots sit at the browser's table and a contract is chosen
  // (or, when the browser's seat chooses, it is offered the contracts).
  const names = (x) => (x.items || []).filter((i) => i.name === "NameLabel").map((i) => i.text.replace(" (My Kingdom)", ""));
  const chosen = (x) => (support.item(x, "KingdomText") || {}).text || support.item(x, "KingdomsPanel");
  s = await support.waitState(page, (x) => ["Amal", "Badr", "Coral"].every((n) => names(x).includes(n)) && chosen(x),
    60, "the match with three bots");
  assert.strictEqual(new Set(names(s)).size, 4);
  assert.ok(maker.process.exitCode === null, "the room's maker still plays");

  await playWholeMatch(page, [maker, ...fleet.children.slice(-2)]);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

async function playWholeMatch(page, bots) {
  const deadline = Date.now() + Number(process.env.TRIX_MATCH_SECONDS || 240) * 1000;
  let s;
  for (;;) {
    s = await support.state(page);
    if (s.contracts && s.contracts.length >= 20) break;
    if (Date.now() > deadline) {
      assert.fail(`the match did not end: ${s.contracts ? s.contracts.length : 0} contracts in the browser; ` +
        bots.map((b) => `${contractsOf(b).length} at a bot`).join(", ") + "; the page shows " +
        (s.items || []).filter((i) => !i.world).map((i) => i.text || i.name).join(", ") +
        `; its turn: ${s.localTurn}; the hand's cards stand at ` + support.hand(s).faces.map((f) => Math.round(f.y)).join(" "));
    }
    await support.playOneMove(page, s);
    await support.sleep(40);
  }
  for (const bot of bots) {
    const ended = await Promise.race([bot.exited, support.sleep(30000).then(() => null)]);
    assert.ok(ended && ended.code === 0, "a bot ended the match:\n" + bot.output.slice(-1500));
  }
  // Every table dealt and scored the same: kingdom, chooser, deal and the four scores.
  const mine = s.contracts.slice(0, 20);
  for (const bot of bots) {
    const lines = contractsOf(bot);
    assert.strictEqual(lines.length, 20);
    lines.forEach((line, i) => assert.deepStrictEqual(
      { kingdom: mine[i].kingdom, chooser: mine[i].chooser, deal: mine[i].deal, scores: mine[i].scores },
      { kingdom: line.kingdom, chooser: line.chooser, deal: line.deal, scores: line.scores }, `contract ${i + 1}`));
  }
}
