// The device's pixel ratio as the app's code reads it (SDL sizes the canvas by it): the
// browser's, or less while the screen shown asks for less (Scene::densityLimit). Linked with
// --js-library; it takes the place of emscripten's own.
mergeInto(LibraryManager.library, {
  $lvDensityLimit: 0,
  emscripten_get_device_pixel_ratio__deps: ["$lvDensityLimit"],
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == "number" && devicePixelRatio) || 1.0;
    return lvDensityLimit > 0 ? Math.min(ratio, lvDensityLimit) : ratio;
  },
  lv_set_density_limit__deps: ["$lvDensityLimit"],
  lv_set_density_limit: function(limit) { lvDensityLimit = limit; },
});
