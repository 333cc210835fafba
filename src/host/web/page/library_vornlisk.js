// The calls the game makes to the page (page_calls.h). The page gives their
// work to Module.page: see page.js.
mergeInto(LibraryManager.library, {
  vornlisk_page_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].waitFrame(wakeUp);
    });
  },
  vornlisk_page_wait_ms: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      setTimeout(wakeUp, ms);
    });
  },
  vornlisk_page_socket_open: function (url, subprotocol) {
    Module['page'].socketOpen(UTF8ToString(url), UTF8ToString(subprotocol));
  },
  vornlisk_page_socket_send: function (bytes, count) {
    Module['page'].socketSend(HEAPU8.slice(bytes, bytes + count));
  },
  vornlisk_page_socket_close: function () {
    Module['page'].socketClose();
  },
  vornlisk_page_waiting: function (line) {
    Module['page'].waiting(UTF8ToString(line));
  },
  vornlisk_page_room_side: function (side) {
    Module['page'].roomSide(side);
  },
  vornlisk_page_wait_idle: function (longestMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].waitIdle(wakeUp, longestMs);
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
  vornlisk_page_play_silence: function (count) {
    Module['page'].playSilence(count);
  },
  vornlisk_page_save_png: function (name, rgba, width, height) {
    Module['page'].savePng(UTF8ToString(name), HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
});
