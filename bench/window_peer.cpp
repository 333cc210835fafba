// The window benchmark's peers: an SDL window of the game's size that shows
// one picture and then does nothing, in one of two ways.
//   window_peer poll   wakes every millisecond to read its events (a game
//                      that paces itself by short sleeps)
//   window_peer wait   sleeps in SDL_WaitEvent until something happens (the
//                      least a window can cost)
// It ends when its window is closed or it is killed.
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool polls = argc == 2 && std::strcmp(argv[1], "poll") == 0;
    if (argc != 2 || (!polls && std::strcmp(argv[1], "wait") != 0)) {
        std::fputs("usage: window_peer poll|wait\n", stderr);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow(polls ? "window_peer poll" : "window_peer wait",
                                          SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "window_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 170, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    for (bool running = true; running;) {
        SDL_Event event;
        if (polls) {
            while (SDL_PollEvent(&event)) running = running && event.type != SDL_QUIT;
            SDL_Delay(1);
        } else if (SDL_WaitEvent(&event)) {
            running = event.type != SDL_QUIT;
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
