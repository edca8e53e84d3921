// The journal in the browser: reached from the start screen, its export is a download (a Blob)
// and its import a file picked through the page's file chooser, merged into the journal.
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

export async function journalChecks({page, check, waitForScreen, work}) {
  await page.mouse.click(160, 455);  // "Options"
  check(await waitForScreen(page, "einstellungen"), "the options list opens");
  await page.mouse.click(160, 231);  // "Statistics", the fourth row in English
  check(await waitForScreen(page, "statistik"), "the statistics open");
  await page.mouse.click(240, 418);  // "Journal"
  check(await waitForScreen(page, "journal"), "the journal opens from the statistics");

  // Import: the file chooser opens on the tap, and the picked file's session joins.
  const file = join(work, "journal.csv");
  writeFileSync(file, `${header}\r\n2020-01-15T07:00:00+01:00,10,10,1,1,,false,manual\r\n`);
  let chooser = null;
  try {
    [chooser] = await Promise.all([page.waitForFileChooser({timeout: 5000}),
                                   page.mouse.click(122, 460)]);  // "Import"
  } catch {}
  check(!!chooser, "import opens the browser's file picker");
  if (chooser) await chooser.accept([file]);
  await new Promise((r) => setTimeout(r, 1000));

  // Export: two downloads, the CSV holding the imported session.
  await catchDownloads(page);
  await page.mouse.click(42, 460);  // "Export"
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
