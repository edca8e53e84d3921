// What the site's build writes into the scripts it bundles (web/site.cmake, esbuild's --define).

/** The files the page loads, under their published names, with their sizes. */
declare const LUMIVARA_FILES: import("./bridge.js").PublishedFiles;

/** The build's name: a hash of its published files and its sounds. */
declare const LUMIVARA_BUILD: string;

/** What the service worker keeps of this build. */
declare const LUMIVARA_SERVICE_WORKER: {
  /** Kept at install: the page, the manifest, an icon, and the files every device loads. */
  appFiles: string[];
  /** The session's gongs and end gong, kept at install. */
  sessionSounds: string[];
  /** Every file of this build published under its content's hash. */
  hashed: string[];
  /** The build's name (as LUMIVARA_BUILD). */
  build: string;
  /** The version (a hash of the content) of each sound, by its name. */
  sounds: Record<string, string>;
};
