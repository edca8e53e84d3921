// IndexedDB copies that abort (how browsers report an exceeded quota): the app starts, draws and
// answers taps all the same, counts the copy as failed as soon as it has ended, and the next
// copy goes through once IndexedDB takes writes again.
export async function idbChecks(browser, origin, check) {
  // A profile of its own, so that the app's tab lock and kept settings are not the main test's.
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 320, height: 480, deviceScaleFactor: 1});
    await page.evaluateOnNewDocument(() => {
      window.lvAbortWrites = true;
      const open = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
        const t = open.call(this, names, mode, ...rest);
        // Aborted once its requests are made, as the browser ends one it cannot keep: at once,
        // or when the page commits it then (which it does where no other tab can write).
        if (mode === "readwrite" && window.lvAbortWrites) {
          queueMicrotask(() => { try { t.abort(); } catch (e) {} });
          const commit = t.commit;
          t.commit = function () {
            if (!window.lvAbortWrites) return commit.call(t);
            return t.abort();
          };
        }
        return t;
      };
    });
    await page.goto(`${origin}/`);
    const drawn = await page.waitForFunction(() => window.Module && Module.lvFrames >= 1, {timeout: 30000})
      .then(() => true, () => false);
    check(drawn, "with every IndexedDB write aborted the app draws its first frame");
    await page.waitForFunction(() => document.body.dataset.screen === "menu", {timeout: 10000}).catch(() => {});
    await new Promise((r) => setTimeout(r, 1000));
    await page.mouse.click(160, 390);  // "I want to meditate!"
    const answered = await page.waitForFunction(() => document.body.dataset.screen === "zwischentext",
                                                {timeout: 10000}).then(() => true, () => false);
    check(answered, "and answers a tap");
    const failed = await page.waitForFunction(() => Module.lvPersistFailed === true, {timeout: 5000})
      .then(() => true, () => false);
    check(failed, "an aborted copy counts as failed, once it has ended");
    // A change to copy: the file as the next save leaves it.
    await page.evaluate(() => {
      window.lvAbortWrites = false;
      const t = Date.now();
      FS.utime(Module.lvPreferencePath + "settings.sqlite", t, t);
      Module.lvPersist();
    });
    const kept = await page.waitForFunction(() => Module.lvPersistFailed === false, {timeout: 15000})
      .then(() => true, () => false);
    check(kept, "the next copy goes through once IndexedDB takes writes again");
    await page.close();
  } finally {
    await context.close();
  }
}
