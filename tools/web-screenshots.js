// Draws the README's browser pictures: the menu, the offline table mid-trick, the lobby
// listing a bot's room (1280x720) and the menu upright on a phone, from the page of
// ./trix web served by a real trix-master, in headless Chromium.
// Usage: node tools/web-screenshots.js [DIR]   (default docs/screenshots/web; the servers
// of ./trix build unless TRIX_MASTER_EXE, TRIX_ZONE_EXE, TRIX_GAME_EXE, TRIX_BOT_EXE name them)
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const repo = path.join(__dirname, "..");
for (const name of ["master", "zone", "game", "bot"]) {
  const key = `TRIX_${name.toUpperCase()}_EXE`;
  process.env[key] = process.env[key] || path.join(repo, "build", "apps", `trix-${name}`, `trix-${name}`);
}
const support = require(path.join(repo, "tests", "web", "support.js"));

if (process.argv.includes("--help")) {
  console.log("Usage: node tools/web-screenshots.js [DIR]\n" +
    "Draws BrowserMenu.png, BrowserTable.png, BrowserLobby.png and BrowserPhoneMenu.png into DIR\n" +
    "(default docs/screenshots/web) from the page of ./trix web, served by a trix-master of ./trix build.");
  process.exit(0);
}

(async () => {
  const tools = support.requireTools();
  const folder = path.resolve(process.argv[2] || path.join(repo, "docs", "screenshots", "web"));
  fs.mkdirSync(folder, { recursive: true });
  const fleet = await support.startFleet(support.site);
  const browser = await support.launch(tools);
  const url = (query) => `http://127.0.0.1:${fleet.masterPort}/?${query}`;
  const shot = async (page, name) => {
    await page.screenshot({ path: path.join(folder, name) });
    console.log("drew " + path.join(folder, name));
  };
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(url("seed=11"));
    let s = await support.menuReady(page, 60);
    await shot(page, "BrowserMenu.png");

    // The offline table once the person has played a card or two of the first contract.
    await support.click(page, support.item(s, "OfflineButton"));
    await support.waitState(page, (x) => x.scenes.includes("Main") && support.hand(x).faces.length >= 10, 60, "the table");
    const deadline = Date.now() + 60000;
    while (Date.now() < deadline) {
      s = await support.state(page);
      if (support.hand(s).faces.length <= 11) break;
      await support.playOneMove(page, s);
      await support.sleep(100);
    }
    await support.sleep(1500);
    await shot(page, "BrowserTable.png");
    await page.close();

    // The lobby with a room that a bot made.
    support.startBot(fleet, "Amal", ["--create"]);
    const lobby = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await lobby.goto(url("seed=3"));
    s = await support.menuReady(lobby, 60);
    await support.click(lobby, support.item(s, "OnlineButton"));
    await support.waitState(lobby, (x) => x.scenes.includes("Lobby") && (x.items || []).some((i) => i.text === "Amal"),
      30, "the lobby listing Amal's room");
    await support.sleep(800);
    await shot(lobby, "BrowserLobby.png");
    await lobby.close();

    const phone = await browser.newPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true,
      hasTouch: true });
    await phone.goto(url("seed=11"));
    await support.menuReady(phone, 60);
    await shot(phone, "BrowserPhoneMenu.png");
  } finally {
    await browser.close();
    await support.stopFleet(fleet);
  }
})().catch((error) => {
  console.error("web-screenshots: " + error.message);
  process.exit(1);
});
