// The page served from a web host on 127.0.0.1 in headless chromium, with
// the files the README says go there: every request answered, the manifest
// as chromium reads it and installable, and a reload after the host has
// stopped showing the first screen from what the service worker kept.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { picture } from "./screens.mjs";
import { launch, pagePath, patience, waitForScreen } from "./page.mjs";

const firstScreen = picture("kModelFieldScreen");
// What goes on the host, and as what.
const hosted = {
  "/varo.html": "text/html; charset=utf-8",
  "/varo.webmanifest": "application/manifest+json",
  "/varo-sw.js": "text/javascript",
};

// A static host of the built files; each request and its status kept.
function host() {
  const requests = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://host").pathname;
    const type = hosted[path];
    requests.push(`${path} ${type ? 200 : 404}`);
    if (!type) return response.writeHead(404).end();
    response.writeHead(200, { "content-type": type, "cache-control": "no-cache" });
    response.end(readFileSync(join(dirname(pagePath), path)));
  });
  return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve({ server, requests })));
}

describe("served from a web host", () => {
  let browser, served, url;
  before(async () => {
    browser = await launch();
    served = await host();
    url = `http://127.0.0.1:${served.server.address().port}/varo.html`;
  });
  after(async () => {
    await browser?.close();
    served?.server.close();
  });

  test("asks for nothing the host lacks, is installable, and reloads offline on its first screen", async () => {
    const page = await browser.newPage();
    const failed = [];
    page.on("requestfailed", request => failed.push(`${request.url()} ${request.failure()?.errorText}`));
    page.on("response", response => response.status() >= 400 && failed.push(`${response.url()} ${response.status()}`));
    await page.goto(url);
    await waitForScreen(page, firstScreen);
    // The service worker keeps the open page once it has taken it.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: patience })
      .catch(() => { throw new Error("the service worker did not take the page"); });
    const session = await page.target().createCDPSession();
    const manifest = await session.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const read = JSON.parse(manifest.data);
    assert.deepEqual({ name: read.name, start: read.start_url, display: read.display },
                     { name: "varo", start: "varo.html", display: "standalone" });
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(failed, []);
    assert.ok(served.requests.every(line => line.endsWith(" 200")), served.requests.join("\n"));

    await new Promise(resolve => served.server.close(resolve));
    served.server.closeAllConnections();
    await page.reload();
    await waitForScreen(page, firstScreen);
    await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => /L330/.test(document.querySelector('[data-row="5"]').textContent),
                               { timeout: patience, polling: "mutation" });
    await page.close();
  });
});
