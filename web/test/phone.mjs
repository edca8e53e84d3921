// What puppeteer's defaults switch off that a phone does: throttling a page in the background
// and playing its sound. Tests and measurements that launch a browser as a phone leave these
// defaults out (launch({...asAPhone, ...})).
export const asAPhone = {
  ignoreDefaultArgs: ["--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                      "--disable-backgrounding-occluded-windows", "--mute-audio"],
};
