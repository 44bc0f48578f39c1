// ESLint for the page's JavaScript, its build and its tests: the recommended rules, each file
// with the globals of where it runs.
import js from '@eslint/js';
import globals from 'globals';

export default [
  // The emscripten libraries (NAME_wasm.js) are emscripten's preprocessor input, not plain JavaScript.
  { ignores: ['build/', 'build-*/', 'node_modules/', '**/*_wasm.js'] },
  js.configs.recommended,
  {
    files: ['web/src/**/*.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser } },
  },
  {
    files: ['web/worker.js', 'web/sw.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.worker, ...globals.serviceworker } },
  },
  {
    files: ['web/build.mjs', 'eslint.config.mjs', 'tests/web/**/*.mjs', 'bench/**/*.mjs'],
    // Their page.evaluate functions run in the page.
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
