// @ts-check
// The page's part of the app's script (web.cmake links it in front of the app's own code):
// the page's platform, the audio graph and the semantics mirror, set up before the app runs.
import "./page.js";
import "./audio.js";
import "./a11y.js";
