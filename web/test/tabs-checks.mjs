// One tab at a time: a second tab of the app waits, says in the page's language that the app
// is open in another tab, and moves it there with its button; the first tab then leaves in
// order, lets go, says so, and can take the app back the same way.
const started = (page) =>
  page.waitForFunction(() => window.Module && Module.lvFrames >= 1 && Module.lvTabState === "holding",
                       {timeout: 30000}).then(() => true, () => false);
const notice = (page, timeout) =>
  page.waitForSelector("#lumivara-tab-notice", {timeout}).then(() => true, () => false);

export async function tabChecks(browser, first, origin, check) {
  const second = await browser.newPage();
  await second.setViewport({width: 320, height: 480, deviceScaleFactor: 1});
  await second.goto(`${origin}/`);
  const told = await notice(second, 5000);
  const text = told ? await second.$eval("#lumivara-tab-notice p", (p) => p.textContent) : "";
  check(text === "Lumivara is open in another tab.", "a second tab says the app is open in another tab",
        text);
  check(await second.evaluate(() => !(window.Module && Module.lvFrames) && !Module.lvPreferencePath),
        "the second tab neither starts the app nor reads its settings");
  if (told) await second.click("#lumivara-tab-notice button");
  check(await started(second), "its button moves the app there");
  const files = await second.evaluate(() => FS.readdir(Module.lvPreferencePath).join(","));
  check(files.includes("settings.sqlite"), "the moved app finds the kept settings", files);
  const letGo = await notice(first, 15000);
  check(letGo && await first.evaluate(() => Module.lvTabState) === "handed over",
        "the first tab has let go and says so", await first.evaluate(() => Module.lvTabState));
  await first.bringToFront();
  if (letGo) await first.click("#lumivara-tab-notice button");
  check(await started(first), "and takes the app back with its own button");
  check(await notice(second, 15000), "the second tab then says it is open in another tab");
  await second.close();
  await first.bringToFront();
}
