#pragma once

#include <cstdint>

// What the page's script does for the game (library_vornlisk.js).
extern "C" {
// Gives the browser its turn until its next animation frame; a hidden tab
// has none, so the game stays where it is until the tab is shown again.
void vornlisk_page_wait_frame(void);
// Gives the browser its turn for up to ms milliseconds (0: at once), in a
// hidden tab as well, for waits on the network.
void vornlisk_page_wait_ms(int ms);
// The page's WebSocket (page_websocket.h): opens one to url offering the
// subprotocol, sends a binary message on it, closes it.
void vornlisk_page_socket_open(const char* url, const char* subprotocol);
void vornlisk_page_socket_send(const std::uint8_t* bytes, int count);
void vornlisk_page_socket_close(void);
// Online: what is waited for (one line), and the side this page plays
// once the room is joined (0 the host, KALDREN; 1 the joiner, BRYX).
void vornlisk_page_waiting(const char* line);
void vornlisk_page_room_side(int side);
// Gives the browser its turn while the game is still: until the page's next
// input, or at the first animation frame after longest_ms.
void vornlisk_page_wait_idle(int longest_ms);
// Shows a picture of RGBA bytes, row 0 first.
void vornlisk_page_present(const std::uint8_t* rgba, int width, int height);
// Queues 16-bit mono samples at 48 kHz for the page's sound.
void vornlisk_page_play(const std::int16_t* samples, int count);
// What the page's controls work on now: 0 the menu, the information pages
// and the other screens, 1 the duel, 2 the play-again question.
void vornlisk_page_scene(int scene);
// Queues count silent samples: played when sound is playing, passed over
// (as if heard) when the page's sound has run dry meanwhile.
void vornlisk_page_play_silence(int count);
// Saves a picture of RGBA bytes as a PNG download of that file name.
void vornlisk_page_save_png(const char* name, const std::uint8_t* rgba, int width, int height);
}
