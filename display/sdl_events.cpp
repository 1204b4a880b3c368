// sdl_events.cpp
// Translation of SDL events into Windows messages.
//
// [SECTION] Keys: virtual-key codes and scan codes
// [SECTION] Key messages and the characters Windows derives from them
// [SECTION] Mouse messages
// [SECTION] Window messages
#include "display/sdl_events.h"

#include <string_view>

#include "display/latin1.h"

namespace plexo {

// [SECTION] Keys: virtual-key codes and scan codes

namespace {

// Set-1 scan codes of the letters A..Z (the keys' positions on a US keyboard).
constexpr uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Keypad 1..9, 0 and '.': scan codes, and the virtual keys they are without Num Lock.
constexpr uint8_t keypad_scan[11] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D,
                                     0x47, 0x48, 0x49, 0x52, 0x53};
// Indexed like keypad_scan, in SDL's order of the keypad scancodes: entry 4 is the 5 key, which
// gives VK_CLEAR, and entries 9 and 10 are 0 and '.'. A change to the order of one table has to be
// made in the other.
constexpr uint8_t keypad_navigation[11] = {VK_END,   VK_DOWN, VK_NEXT,  VK_LEFT,
                                           VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP,
                                           VK_PRIOR, VK_INSERT, VK_DELETE};
// F13 to F23 run from 0x64 to 0x6E, but F24 jumps to 0x76, so these codes come from a table and
// not from an offset.
constexpr uint8_t f13_scan[12] = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                  0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};

}  // namespace

// The range tests rely on SDL numbering its scancodes consecutively within each group; keys
// outside such a run are listed in the switch. The modifiers matter only to the keypad. A key
// found nowhere gets the empty result, and translate_key sends nothing for a key whose virtual key
// is zero.
windows_key windows_key_of(SDL_Scancode sc, SDL_Keycode keycode, uint16_t mods) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        // On a French layout the key at the US Q position reports SDLK_a: i is 16, so the result
        // is virtual key 'A' with scan code 0x10. A keycode outside a..z, as a Cyrillic layout
        // gives, falls back to the letter of the position.
        const int i = sc - SDL_SCANCODE_A;
        // Letters follow the layout, as Windows' do; scan codes follow the position.
        const uint32_t vk = (keycode >= SDLK_a && keycode <= SDLK_z)
                                ? static_cast<uint32_t>(keycode - SDLK_a + 'A')
                                : static_cast<uint32_t>('A' + i);
        return {vk, letter_scan[i], false};
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        const int i = sc - SDL_SCANCODE_1;  // 1..9, then 0
        // The digit comes from the position alone, whatever the layout types there. Key 1 has scan
        // code 0x02, and 0, coming last with i = 9, gets 0x0B.
        return {static_cast<uint32_t>(i == 9 ? '0' : '1' + i), static_cast<uint32_t>(0x02 + i),
                false};
    }
    // Scan codes 0x3B to 0x44. F11 and F12 lie outside this run, at 0x57 and 0x58, and are handled
    // in the switch.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return {VK_F1 + (sc - SDL_SCANCODE_F1), static_cast<uint32_t>(0x3B + sc - SDL_SCANCODE_F1),
                false};
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return {VK_F13 + (sc - SDL_SCANCODE_F13), f13_scan[sc - SDL_SCANCODE_F13], false};
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD) {
        const int i = sc - SDL_SCANCODE_KP_1;  // 1..9, 0, '.'
        uint32_t vk = keypad_navigation[i];
        // Keypad 5 has i = 4: with Num Lock on it becomes VK_NUMPAD0 + 5, with it off it stays
        // VK_CLEAR. Index 9 is the 0 key and has to be picked out, since VK_NUMPAD0 comes before
        // the other digits.
        if (mods & KMOD_NUM)
            vk = i < 9 ? VK_NUMPAD0 + 1 + i : (i == 9 ? VK_NUMPAD0 : VK_DECIMAL);
        // The keypad shares its scan codes with the separate navigation keys. Keypad 1 without Num
        // Lock and the End key both give VK_END and 0x4F, and only the extended flag tells them
        // apart.
        return {vk, keypad_scan[i], false};
    }
    switch (sc) {
    case SDL_SCANCODE_RETURN: return {VK_RETURN, 0x1C, false};
    case SDL_SCANCODE_ESCAPE: return {VK_ESCAPE, 0x01, false};
    case SDL_SCANCODE_BACKSPACE: return {VK_BACK, 0x0E, false};
    case SDL_SCANCODE_TAB: return {VK_TAB, 0x0F, false};
    case SDL_SCANCODE_SPACE: return {VK_SPACE, 0x39, false};
    case SDL_SCANCODE_MINUS: return {VK_OEM_MINUS, 0x0C, false};
    case SDL_SCANCODE_EQUALS: return {VK_OEM_PLUS, 0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET: return {VK_OEM_4, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {VK_OEM_6, 0x1B, false};
    case SDL_SCANCODE_BACKSLASH: return {VK_OEM_5, 0x2B, false};
    case SDL_SCANCODE_NONUSHASH: return {VK_OEM_5, 0x2B, false};
    case SDL_SCANCODE_SEMICOLON: return {VK_OEM_1, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {VK_OEM_7, 0x28, false};
    case SDL_SCANCODE_GRAVE: return {VK_OEM_3, 0x29, false};
    case SDL_SCANCODE_COMMA: return {VK_OEM_COMMA, 0x33, false};
    case SDL_SCANCODE_PERIOD: return {VK_OEM_PERIOD, 0x34, false};
    case SDL_SCANCODE_SLASH: return {VK_OEM_2, 0x35, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {VK_OEM_102, 0x56, false};
    case SDL_SCANCODE_CAPSLOCK: return {VK_CAPITAL, 0x3A, false};
    case SDL_SCANCODE_F11: return {VK_F1 + 10, 0x57, false};
    case SDL_SCANCODE_F12: return {VK_F1 + 11, 0x58, false};
    case SDL_SCANCODE_PRINTSCREEN: return {VK_SNAPSHOT, 0x37, true};
    case SDL_SCANCODE_SCROLLLOCK: return {VK_SCROLL, 0x46, false};
    // Pause and Num Lock share scan code 0x45 and differ in the virtual key and the extended flag.
    case SDL_SCANCODE_PAUSE: return {VK_PAUSE, 0x45, false};
    case SDL_SCANCODE_INSERT: return {VK_INSERT, 0x52, true};
    case SDL_SCANCODE_HOME: return {VK_HOME, 0x47, true};
    case SDL_SCANCODE_PAGEUP: return {VK_PRIOR, 0x49, true};
    case SDL_SCANCODE_DELETE: return {VK_DELETE, 0x53, true};
    case SDL_SCANCODE_END: return {VK_END, 0x4F, true};
    case SDL_SCANCODE_PAGEDOWN: return {VK_NEXT, 0x51, true};
    case SDL_SCANCODE_RIGHT: return {VK_RIGHT, 0x4D, true};
    case SDL_SCANCODE_LEFT: return {VK_LEFT, 0x4B, true};
    case SDL_SCANCODE_DOWN: return {VK_DOWN, 0x50, true};
    case SDL_SCANCODE_UP: return {VK_UP, 0x48, true};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {VK_NUMLOCK, 0x45, true};
    case SDL_SCANCODE_KP_DIVIDE: return {VK_DIVIDE, 0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {VK_MULTIPLY, 0x37, false};
    case SDL_SCANCODE_KP_MINUS: return {VK_SUBTRACT, 0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return {VK_ADD, 0x4E, false};
    case SDL_SCANCODE_KP_ENTER: return {VK_RETURN, 0x1C, true};
    case SDL_SCANCODE_APPLICATION: return {VK_APPS, 0x5D, true};
    // Both sides of Ctrl, Shift and Alt give the same virtual key. The extended flag marks the
    // right Ctrl and Alt, while the two Shift keys differ in scan code, 0x2A and 0x36.
    case SDL_SCANCODE_LCTRL: return {VK_CONTROL, 0x1D, false};
    case SDL_SCANCODE_RCTRL: return {VK_CONTROL, 0x1D, true};
    case SDL_SCANCODE_LSHIFT: return {VK_SHIFT, 0x2A, false};
    case SDL_SCANCODE_RSHIFT: return {VK_SHIFT, 0x36, false};
    case SDL_SCANCODE_LALT: return {VK_MENU, 0x38, false};
    case SDL_SCANCODE_RALT: return {VK_MENU, 0x38, true};
    case SDL_SCANCODE_LGUI: return {VK_LWIN, 0x5B, true};
    case SDL_SCANCODE_RGUI: return {VK_RWIN, 0x5C, true};
    default: return {};
    }
}

// [SECTION] Key messages and the characters Windows derives from them

namespace {

// TranslateMessage makes characters of these keys; SDL sends no text for them.
uint32_t control_character(uint32_t vk, bool ctrl, bool alt) {
    switch (vk) {
    case VK_RETURN: return ctrl ? 0x0A : 0x0D;
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    // Zero means no character, so Ctrl+Tab yields a key message only.
    case VK_TAB: return ctrl ? 0 : 0x09;
    case VK_ESCAPE: return 0x1B;
    default: break;
    }
    if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
        return vk - 'A' + 1;  // Ctrl+A is 1, ... Ctrl+Z is 26
    return 0;
}

// Turns one key event into at most two messages: the key message, then the character Windows would
// derive from it. The modifiers are stored first, even for keys that end up sending nothing,
// because the text and mouse translations read them from the shared state.
void translate_key(const SDL_KeyboardEvent& key, sdl_input_state& state, message_batch& out) {
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Scancode sc = key.keysym.scancode;
    state.mods = key.keysym.mod;
    const bool ctrl = (state.mods & KMOD_CTRL) != 0;
    const bool alt = (state.mods & KMOD_ALT) != 0;

    // The zoom shortcuts are system commands; neither their press nor their release
    // becomes a key message.
    if (down && state.zoom_commands && ctrl && !alt && sc >= SDL_SCANCODE_1 &&
        sc <= SDL_SCANCODE_3) {
        // A held shortcut sends its command once, though its repeats are still swallowed. Ctrl+2
        // gives zoom_command_family + 2.
        if (!key.repeat)
            out.push(WM_SYSCOMMAND, zoom_command_family + 1 + (sc - SDL_SCANCODE_1), 0);
        // Remembers that this press was taken, so that the release is recognised even when Ctrl
        // was let go first.
        state.command_keys.set(sc);
        return;
    }
    // While the mark is set, repeats that arrive after Ctrl is released are swallowed too; the
    // release clears it. The range test keeps the scancode within the set.
    if (sc >= 0 && sc < SDL_NUM_SCANCODES && state.command_keys.test(sc)) {
        if (!down)
            state.command_keys.reset(sc);
        return;
    }

    const windows_key k = windows_key_of(sc, key.keysym.sym, state.mods);
    if (!k.vk)
        return;
    // System keys: anything pressed while Alt is held without Ctrl, Alt itself, and F10.
    const bool alt_key = sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT;
    // Alt+F is a system key and Ctrl+Alt+F is not. The test for the Alt key itself covers its
    // release, when the modifier may already be clear. F10 counts even with Ctrl held.
    const bool sys = ((alt || alt_key) && !ctrl) || k.vk == VK_F10;
    // A release always reports the key as previously down, a press only when it is a repeat. F10
    // pressed without Alt is a system key, yet its Alt flag stays clear.
    const uint32_t data =
        make_key_data(k.scan, k.extended, sys && alt, down ? key.repeat != 0 : true, !down);
    if (!down) {
        out.push(sys ? WM_SYSKEYUP : WM_KEYUP, k.vk, data);
        return;
    }
    out.push(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, k.vk, data);
    // A text event has no scan code of its own, so translate_text reuses the data of the latest
    // press. Releases leave it untouched.
    state.key_data = data;
    if (const uint32_t c = control_character(k.vk, ctrl, alt))
        out.push(sys ? WM_SYSCHAR : WM_CHAR, c, data);
}

// Sends one character message for each code point of the UTF-8 text, so one event can yield
// several. The modifiers are those of the last key event, as a text event carries none.
void translate_text(const SDL_TextInputEvent& text, const sdl_input_state& state,
                    message_batch& out) {
    const bool ctrl = (state.mods & KMOD_CTRL) != 0;
    const bool alt = (state.mods & KMOD_ALT) != 0;
    if (ctrl && !alt)
        return;  // Ctrl combinations type control characters, made with the key press
    const uint32_t message = alt ? WM_SYSCHAR : WM_CHAR;
    const std::string_view s(text.text);
    for (size_t pos = 0; pos < s.size();) {
        char32_t cp = 0;
        pos = next_code_point(s, pos, cp);
        // The cast to unsigned char prevents sign extension: é goes out as 0xE9, not 0xFFFFFFE9.
        out.push(message, static_cast<unsigned char>(latin1_byte(cp)), state.key_data);
    }
}

// [SECTION] Mouse messages

uint32_t button_flag(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
    }
}

// SDL numbers the buttons 1 to 5 and gives each one bit, in the order left, middle, right, X1, X2.
// A state of 5 therefore means left and right, and becomes MK_LBUTTON | MK_RBUTTON.
uint32_t buttons_of(uint32_t sdl_state) {
    uint32_t flags = 0;
    for (uint8_t b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b)
        if (sdl_state & SDL_BUTTON(b))
            flags |= button_flag(b);
    return flags;
}

uint32_t mouse_keys(const sdl_input_state& state) {
    uint32_t flags = state.buttons;
    if (state.mods & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (state.mods & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// Without a mouse capture, Windows sends a window only the mouse messages over its client
// area; SDL keeps reporting a dragging mouse outside.
bool in_client(const sdl_window_geometry& g, int32_t x, int32_t y) {
    // The right and bottom edges are exclusive: in a client 640 wide, x = 639 is inside and 640 is
    // outside.
    return x >= 0 && y >= 0 && x < g.width && y < g.height;
}

void translate_button(const SDL_MouseButtonEvent& b, sdl_input_state& state,
                      const sdl_window_geometry& g, message_batch& out) {
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    const uint32_t flag = button_flag(b.button);
    if (!flag)
        return;
    // Updated before the client test, so a button released outside the window does not stay
    // recorded as held. It also precedes mouse_keys, so a press includes its own button in the
    // flags and a release does not.
    state.buttons = down ? (state.buttons | flag) : (state.buttons & ~flag);
    if (!in_client(g, b.x, b.y))
        return;
    uint32_t message = 0;
    uint32_t wparam = mouse_keys(state);
    switch (b.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default:  // the X buttons name themselves in the high word
        message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        wparam |= (b.button == SDL_BUTTON_X1 ? 1u : 2u) << 16;
        break;
    }
    out.push(message, wparam, make_lparam(b.x, b.y));
}

void translate_wheel(const SDL_MouseWheelEvent& w, const sdl_input_state& state,
                     const sdl_window_geometry& g, message_batch& out) {
    // A flipped wheel reports its amounts with the opposite sign; this turns them back.
    const int32_t sign = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    // The wheel messages carry the pointer's screen position.
    const uint32_t at = make_lparam(g.x + w.mouseX, g.y + w.mouseY);
    const auto keys = static_cast<int32_t>(mouse_keys(state));
    // The held keys go in the low word and the signed distance in the high word: one notch down is
    // -120, or 0xFF88. An event that moves on both axes sends two messages.
    if (w.y)
        out.push(WM_MOUSEWHEEL, make_lparam(keys, sign * w.y * WHEEL_DELTA), at);
    if (w.x)
        out.push(WM_MOUSEHWHEEL, make_lparam(keys, sign * w.x * WHEEL_DELTA), at);
}

// [SECTION] Window messages

void translate_window(const SDL_WindowEvent& w, sdl_input_state& state,
                      const sdl_window_geometry& g, message_batch& out) {
    switch (w.event) {
    case SDL_WINDOWEVENT_MOVED:
        out.push(WM_MOVE, 0, make_lparam(w.data1, w.data2));
        break;
    // Uses the remembered size type, so a size change while the window is maximized is still
    // reported as SIZE_MAXIMIZED.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push(WM_SIZE, state.size_type, make_lparam(w.data1, w.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        state.size_type = SIZE_MINIMIZED;
        out.push(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        state.size_type = SIZE_MAXIMIZED;
        out.push(WM_SIZE, SIZE_MAXIMIZED, make_lparam(g.width, g.height));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        state.size_type = SIZE_RESTORED;
        out.push(WM_SIZE, SIZE_RESTORED, make_lparam(g.width, g.height));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push(WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push(WM_ACTIVATEAPP, 1, 0);
        out.push(WM_ACTIVATE, WA_ACTIVE, 0);
        out.push(WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push(WM_ACTIVATE, WA_INACTIVE, 0);
        out.push(WM_ACTIVATEAPP, 0, 0);
        out.push(WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

}  // namespace

// Appends the messages for one event to the batch and calls no window procedure itself; the pump
// does that afterwards. The state carries over between calls, so events have to be passed in the
// order they arrived, a key press before its text.
void translate_sdl_event(const SDL_Event& event, sdl_input_state& state,
                         const sdl_window_geometry& geometry, message_batch& out) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translate_key(event.key, state, out);
        break;
    case SDL_TEXTINPUT:
        translate_text(event.text, state, out);
        break;
    case SDL_MOUSEMOTION:
        // Replaces the recorded buttons with SDL's own picture, also when the pointer is outside
        // the client area and no message follows.
        state.buttons = buttons_of(event.motion.state);
        if (in_client(geometry, event.motion.x, event.motion.y))
            out.push(WM_MOUSEMOVE, mouse_keys(state), make_lparam(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translate_button(event.button, state, geometry, out);
        break;
    case SDL_MOUSEWHEEL:
        translate_wheel(event.wheel, state, geometry, out);
        break;
    case SDL_WINDOWEVENT:
        translate_window(event.window, state, geometry, out);
        break;
    // Names no window, so the pump passes it for whichever window it serves, where it acts like
    // the close button.
    case SDL_QUIT:
        out.push(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

}  // namespace plexo
