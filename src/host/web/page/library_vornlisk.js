// The calls the game makes to the page (page_calls.h). The page gives their
// work to Module.page: see page.js.
mergeInto(LibraryManager.library, {
  vornlisk_page_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].waitFrame(wakeUp);
    });
  },
  vornlisk_page_present: function (rgba, width, height) {
    Module['page'].present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  vornlisk_page_play: function (samples, count) {
    Module['page'].play(HEAP16.slice(samples >> 1, (samples >> 1) + count));
  },
  vornlisk_page_scene: function (scene) {
    Module['page'].scene(scene);
  },
  vornlisk_page_save_png: function (name, rgba, width, height) {
    Module['page'].savePng(UTF8ToString(name), HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
});
