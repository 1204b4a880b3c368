// sdl_events.h
// SDL events as the Windows messages a Win32 window procedure would have received:
// message numbers, virtual-key codes, key data, packed client positions and MK_ flags.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>

#include "display/messages.h"

namespace plexo {

// What translation remembers between events.
struct sdl_input_state {
    uint32_t buttons = 0;           // MK_ bits of the mouse buttons held
    uint16_t mods = 0;              // SDL modifier state as of the last key event
    uint32_t key_data = 1;          // key data of the last key press, carried by WM_CHAR
    uint32_t size_type = SIZE_RESTORED;
    bool zoom_commands = false;     // Ctrl+1, Ctrl+2, Ctrl+3 become zoom commands
    std::bitset<SDL_NUM_SCANCODES> command_keys;  // held keys whose press was a command
};

// Where the window is when the event is handled: client origin on the screen, client size.
struct sdl_window_geometry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The messages one event becomes (at most one per byte of a text event, plus a few).
struct message_batch {
    static constexpr int capacity = 40;
    win_message messages[capacity];
    int count = 0;
    void push(uint32_t message, uint32_t wparam, uint32_t lparam) {
        if (count < capacity)
            messages[count++] = {message, wparam, lparam};
    }
};

// Windows' virtual-key code, set-1 scan code and extended-key flag of a key; vk 0 for
// keys Windows has no code for.
struct windows_key {
    uint32_t vk = 0;
    uint32_t scan = 0;
    bool extended = false;
};
windows_key windows_key_of(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mods);

// Appends the messages of one event to out.
void translate_sdl_event(const SDL_Event& event, sdl_input_state& state,
                         const sdl_window_geometry& geometry, message_batch& out);

}  // namespace plexo
