// ESLint on the page's scripts and the service worker (web/*.js), run in web/ with this file as
// its --config (web/test/lint.mjs), with the versions of this folder's lock file.
import js from "@eslint/js";
import globals from "globals";

export default [
  {
    files: ["*.js"],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: {...globals.browser, LUMIVARA_FILES: "readonly", LUMIVARA_BUILD: "readonly"},
    },
    rules: {
      ...js.configs.recommended.rules,
      "no-unused-vars": ["error", {caughtErrors: "none"}],
      "no-var": "error",
      "prefer-const": "error",
      "eqeqeq": ["error", "always"],
      "no-implicit-globals": "error",
      "no-shadow": "error",
      // Emscripten 3.1.6's optimizer of the app's script, which takes the page's part in,
      // stops at a spread in an object literal.
      "no-restricted-syntax": ["error", {selector: "ObjectExpression > SpreadElement",
                                         message: "no object spread: emscripten's optimizer cannot read it"}],
    },
  },
  {
    files: ["service-worker.js"],
    languageOptions: {globals: {...globals.serviceworker, LUMIVARA_SERVICE_WORKER: "readonly"}},
    // Bundled on its own, never through emscripten.
    rules: {"no-restricted-syntax": "off"},
  },
];
