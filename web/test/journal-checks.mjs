// The journal in the browser: reached from the start screen, its export is a download (a Blob)
// and its import a file picked through the page's file chooser, merged into the journal; a
// picker closed without a file says nothing, a file too large is refused unread.
import {writeFileSync} from "node:fs";
import {join} from "node:path";

const header = "start,planned_minutes,credited_minutes,gongs,gong,music,introduction,ending";

// Downloads the page starts, with their texts, as window.lvDownloads.
function catchDownloads(page) {
  return page.evaluate(() => {
    window.lvDownloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function() {
      if (!this.download) return click.call(this);
      const name = this.download;
      fetch(this.href).then((r) => r.text()).then((text) => window.lvDownloads.push({name, text}));
    };
  });
}

async function downloaded(page, name, limitMs = 5000) {
  try {
    const handle = await page.waitForFunction(
        (n) => (window.lvDownloads || []).find((d) => d.name === n), {timeout: limitMs}, name);
    return await handle.jsonValue();
  } catch {
    return null;
  }
}

// The texts of the screen shown, as the page's accessibility mirror has them.
async function screenText(page) {
  await new Promise((r) => setTimeout(r, 300));
  return page.evaluate(() => document.body.innerText || "");
}

// The journal screen takes touches: its entry has ended, so the accessibility mirror holds its
// Import button (screens take no touches while a transition plays, and on a loaded machine a
// frame may come so late that the screen looks settled in the middle of one).
const journalLive = (page) =>
  page.waitForFunction(() => document.body.dataset.screen === "journal" &&
                             Array.from(document.querySelectorAll("#lumivara-a11y *"))
                               .some((e) => e.textContent === "Import" || e.getAttribute("aria-label") === "Import"),
                       {timeout: 15000}).then(() => true, () => false);

// Taps at a point and waits for the file chooser it opens; null when none opens.
async function chooserAfterTap(page, x, y) {
  try {
    const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 10000}),
                                         page.mouse.click(x, y)]);
    return chooser;
  } catch {
    return null;
  }
}

export async function journalChecks({page, check, waitForScreen, work}) {
  await page.mouse.click(160, 455);  // "Options"
  check(await waitForScreen(page, "einstellungen"), "the options list opens");
  await page.mouse.click(160, 276);  // "Statistics"
  check(await waitForScreen(page, "statistik"), "the statistics open");
  await page.mouse.click(240, 418);  // "Journal"
  check(await waitForScreen(page, "journal") && await journalLive(page), "the journal opens from the statistics");
  const importAt = [234, 426], exportAt = [86, 426];

  // A picker closed without a file ("cancel"): the app waits no longer and says nothing.
  const before = await screenText(page);
  let chooser = await chooserAfterTap(page, ...importAt);
  check(!!chooser, "import opens the browser's file picker");
  if (chooser) await chooser.cancel();
  const afterCancel = await screenText(page);
  check(afterCancel === before, "a cancelled picker says nothing",
        afterCancel === before ? "" : afterCancel.slice(0, 200));

  // A file larger than the import takes is refused unread, and said so.
  const large = join(work, "large.csv");
  writeFileSync(large, `${header}\r\n` + "x".repeat(9 * 1024 * 1024));
  chooser = await chooserAfterTap(page, ...importAt);
  check(!!chooser, "import opens the file picker again after a cancel");
  if (chooser) await chooser.accept([large]);
  const tooLarge = await screenText(page);
  check(tooLarge.includes("8 MB"), "a file above 8 MB is said to be too large",
        tooLarge.slice(0, 200));

  // Import: the picked file's session joins.
  const file = join(work, "journal.csv");
  writeFileSync(file, `${header}\r\n2020-01-15T07:00:00+01:00,10,10,1,1,,false,manual\r\n`);
  chooser = await chooserAfterTap(page, ...importAt);
  if (chooser) await chooser.accept([file]);
  await new Promise((r) => setTimeout(r, 1000));

  // Export: two downloads, the CSV holding the imported session.
  await catchDownloads(page);
  await page.mouse.click(...exportAt);
  const csv = await downloaded(page, "lumivara-journal.csv");
  const backup = await downloaded(page, "lumivara-backup.json");
  check(!!csv && csv.text.startsWith(header + "\r\n"), "export downloads the CSV",
        csv ? csv.text.slice(0, 120) : "nothing");
  check(!!csv && csv.text.includes("2020-01-15T07:00:00+01:00,10,10,1,1,,false,manual\r\n"),
        "the imported session is in the journal");
  check(!!backup && JSON.parse(backup.text).format === "lumivara-backup",
        "export downloads the backup");

  await page.mouse.click(25, 30);  // "<"
  check(await waitForScreen(page, "statistik"), "back from the journal leads to the statistics");
}
