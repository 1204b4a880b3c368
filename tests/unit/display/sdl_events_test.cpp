// SDL events as Windows messages: virtual keys, key data, characters, mouse fields,
// window notices and the zoom shortcuts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/sdl_events.h"

namespace plexo {
namespace {

// Feeds hand-built SDL events to translate_sdl_event and compares the messages it returns with
// literal expected values. The fixture's helpers each fill in one kind of event and pass it to
// run, which returns what that single event produced. The input state lives in the fixture, so
// earlier calls in a test affect later ones: a press supplies the key data for the text that
// follows, and held buttons and Shift show up in later mouse flags. Steps within a test therefore
// cannot be reordered freely, while each test starts with a fresh fixture.
class Translate : public ::testing::Test {
protected:
    sdl_input_state state;
    // Client origin on the screen, then client size: the wheel test adds 480 and 392 to its
    // position, and the outside test treats x 320 and y 240 as the first positions out of range.
    sdl_window_geometry geometry{480, 392, 320, 240};

    std::vector<win_message> run(const SDL_Event& e) {
        // A new batch for each event keeps messages of earlier events out of the result; state is
        // what carries over.
        message_batch batch;
        translate_sdl_event(e, state, geometry, batch);
        return {batch.messages, batch.messages + batch.count};
    }
    std::vector<win_message> key(bool down, SDL_Scancode sc, SDL_Keycode sym, uint16_t mods,
                                 bool repeat = false) {
        SDL_Event e;
        // SDL_Event is a union, so the whole of it is cleared; fields a helper leaves unset then
        // read as zero instead of stack contents.
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mods;
        return run(e);
    }
    std::vector<win_message> text(const char* utf8) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        // Copying at most size - 1 bytes into the cleared buffer leaves a terminating zero even
        // for a string that fills it.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return run(e);
    }
    std::vector<win_message> button(bool down, uint8_t which, int32_t x, int32_t y) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return run(e);
    }
    // The buttons argument is an SDL button mask, not a button number as in button().
    std::vector<win_message> motion(int32_t x, int32_t y, uint32_t buttons) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = buttons;
        return run(e);
    }
    // The meaning of a and b depends on the event: width and height for a size change, x and y for
    // a move.
    std::vector<win_message> window_event(uint8_t what, int32_t a = 0, int32_t b = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.data1 = a;
        e.window.data2 = b;
        return run(e);
    }
};

void expect_messages(const std::vector<win_message>& got, const std::vector<win_message>& want) {
    // A failed ASSERT returns from this helper only, so the loop never indexes past a shorter
    // result, but the calling test goes on to its next step.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].message, want[i].message) << "message " << i;
        EXPECT_EQ(got[i].wparam, want[i].wparam) << "message " << i;
        EXPECT_EQ(got[i].lparam, want[i].lparam) << "message " << i << std::hex
                                                 << " got 0x" << got[i].lparam;
    }
}

TEST_F(Translate, KeysBecomeVirtualKeysWithWindowsKeyData) {
    struct key_case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        uint16_t mods;
        uint32_t vk;
        // Windows key data: repeat count in the low 16 bits, scan code in bits 16 to 23, extended
        // flag in bit 24. Left arrow is 0x014B0001: count 1, scan code 0x4B, extended.
        uint32_t data;  // of the press
    };
    const key_case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'A', 0x001E0001},
        {SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A', 0x00100001},  // AZERTY: letter by layout
        {SDL_SCANCODE_Z, SDLK_z, KMOD_SHIFT, 'Z', 0x002C0001},
        {SDL_SCANCODE_0, SDLK_0, KMOD_NONE, '0', 0x000B0001},
        {SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, '1', 0x00020001},  // digits by position
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, VK_SPACE, 0x00390001},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, VK_LEFT, 0x014B0001},  // extended
        {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, VK_DELETE, 0x01530001},
        {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, VK_F1, 0x003B0001},
        {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, 0x7B, 0x00580001},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, VK_SHIFT, 0x002A0001},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, VK_SHIFT, 0x00360001},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, VK_CONTROL, 0x011D0001},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0x68, 0x00480001},  // VK_NUMPAD8
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, VK_UP, 0x00480001},  // without Num Lock
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, VK_RETURN, 0x011C0001},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, VK_OEM_1, 0x00270001},
    };
    for (const key_case& c : cases) {
        const std::vector<win_message> down = key(true, c.sc, c.sym, c.mods);
        // At least one message, not exactly one, because a press such as keypad Enter also yields
        // its WM_CHAR in the same batch.
        ASSERT_GE(down.size(), 1u) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(down[0].message, WM_KEYDOWN) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(down[0].wparam, c.vk) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(down[0].lparam, c.data) << SDL_GetScancodeName(c.sc);
        // the release: previous state and transition set
        const std::vector<win_message> up = key(false, c.sc, c.sym, c.mods & KMOD_NUM);
        // The release keeps only the Num Lock modifier, which keypad 8 needs to give the same
        // virtual key as its press.
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].message, WM_KEYUP);
        EXPECT_EQ(up[0].wparam, c.vk);
        // Bits 30 and 31 are added to the press data, so A goes from 0x001E0001 to 0xC01E0001.
        EXPECT_EQ(up[0].lparam, c.data | 0xC0000000u) << SDL_GetScancodeName(c.sc);
    }
}

TEST_F(Translate, HeldKeysRepeatWithThePreviousStateBit) {
    // 0x414D0001 is the extended Right key's 0x014D0001 plus bit 30; the repeat count stays 1 for
    // a repeated press.
    expect_messages(key(true, SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, true),
                    {{WM_KEYDOWN, VK_RIGHT, 0x414D0001}});
}

TEST_F(Translate, AltMakesSystemKeys) {
    // Alt alone, Alt+F, release of F while Alt is held, release of Alt.
    expect_messages(key(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
                    {{WM_SYSKEYDOWN, VK_MENU, 0x20380001}});
    expect_messages(key(true, SDL_SCANCODE_F, SDLK_f, KMOD_LALT),
                    {{WM_SYSKEYDOWN, 'F', 0x20210001}});
    // A text event has no key data of its own, so this must directly follow the press of F, whose
    // 0x20210001 it repeats. Bit 29 in that value says Alt is down.
    expect_messages(text("f"), {{WM_SYSCHAR, 'f', 0x20210001}});
    expect_messages(key(false, SDL_SCANCODE_F, SDLK_f, KMOD_LALT),
                    {{WM_SYSKEYUP, 'F', 0xE0210001}});
    // Alt is already gone from the modifiers here, so bit 29 is clear, yet the message is still
    // the system kind.
    expect_messages(key(false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE),
                    {{WM_SYSKEYUP, VK_MENU, 0xC0380001}});
    // F10 is a system key without Alt; Ctrl+Alt combinations are ordinary keys.
    expect_messages(key(true, SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE),
                    {{WM_SYSKEYDOWN, VK_F10, 0x00440001}});
    expect_messages(key(true, SDL_SCANCODE_E, SDLK_e, KMOD_LCTRL | KMOD_LALT),
                    {{WM_KEYDOWN, 'E', 0x00120001}});
}

TEST_F(Translate, TypedCharactersAreLatin1Bytes) {
    // Pressed only to leave E's key data in the state; each character below reports that
    // 0x00120001.
    key(true, SDL_SCANCODE_E, SDLK_e, KMOD_NONE);
    expect_messages(text("e"), {{WM_CHAR, 'e', 0x00120001}});
    expect_messages(text("\xC3\xA9"), {{WM_CHAR, 0xE9, 0x00120001}});        // é
    expect_messages(text("\xE2\x82\xAC"), {{WM_CHAR, '?', 0x00120001}});     // € is not Latin-1
    // The literal is split because a hex escape takes every hex digit after it, and b would be
    // read as part of \xFF.
    expect_messages(text("a\xFF" "b"), {{WM_CHAR, 'a', 0x00120001},          // a malformed byte
                                        {WM_CHAR, '?', 0x00120001},
                                        {WM_CHAR, 'b', 0x00120001}});
}

TEST_F(Translate, EnterBackspaceTabAndEscapeTypeControlCharacters) {
    struct char_case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        uint16_t mods;
        uint32_t vk, character;
    };
    // These characters arrive with the press itself, without a text event. Ctrl with a letter
    // gives its place in the alphabet, so C is 67 - 64 = 3. Ctrl+C stays last because the text
    // check after the loop passes no modifiers and relies on the press before it.
    const char_case cases[] = {
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, VK_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, VK_RETURN, 13},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, VK_BACK, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, VK_TAB, 9},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, VK_ESCAPE, 27},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, VK_RETURN, 10},
        {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 'C', 3},
    };
    for (const char_case& c : cases) {
        const std::vector<win_message> got = key(true, c.sc, c.sym, c.mods);
        ASSERT_EQ(got.size(), 2u) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(got[0].message, WM_KEYDOWN);
        EXPECT_EQ(got[0].wparam, c.vk);
        EXPECT_EQ(got[1].message, WM_CHAR);
        EXPECT_EQ(got[1].wparam, c.character);
        EXPECT_EQ(got[1].lparam, got[0].lparam);  // a character carries its key's data
    }
    // With Ctrl held the text SDL may send for the key is not typed a second time.
    EXPECT_TRUE(text("c").empty());
    // Releases type nothing.
    EXPECT_EQ(key(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE).size(), 1u);
}

TEST_F(Translate, CtrlDigitsAreZoomCommandsOnlyWhenTheWindowHasThem) {
    // Before the window has zoom commands: ordinary keys.
    expect_messages(key(true, SDL_SCANCODE_3, SDLK_3, KMOD_LCTRL),
                    {{WM_KEYDOWN, '3', 0x00040001}});
    // Ends the ordinary press of 3 before the commands are switched on, so the loop below starts
    // with that key up.
    key(false, SDL_SCANCODE_3, SDLK_3, KMOD_LCTRL);
    state.zoom_commands = true;
    const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3};
    const SDL_Keycode syms[] = {SDLK_1, SDLK_2, SDLK_3};
    for (int i = 0; i < 3; ++i) {
        // Ctrl+1, 2 and 3 map to commands 1025, 1026 and 1027.
        expect_messages(key(true, digits[i], syms[i], KMOD_LCTRL),
                        {{WM_SYSCOMMAND, 1025u + i, 0}});
        EXPECT_TRUE(key(true, digits[i], syms[i], KMOD_LCTRL, true).empty());  // repeat
        EXPECT_TRUE(text(i == 0 ? "1" : i == 1 ? "2" : "3").empty());
        // the release belongs to the command, even when Ctrl went up first
        EXPECT_TRUE(key(false, digits[i], syms[i], KMOD_NONE).empty());
    }
    // Ctrl+4 and a plain 1 are keys.
    expect_messages(key(true, SDL_SCANCODE_4, SDLK_4, KMOD_LCTRL),
                    {{WM_KEYDOWN, '4', 0x00050001}});
    // Key 1 served as a command in the loop; its swallowed release ended that, so a plain press is
    // a key again.
    expect_messages(key(true, SDL_SCANCODE_1, SDLK_1, KMOD_NONE),
                    {{WM_KEYDOWN, '1', 0x00020001}});
}

TEST_F(Translate, MouseButtonsCarryFlagsAndPackedClientPositions) {
    // Position is packed with y in the high half and x in the low: 20 is 0x14 and 10 is 0x0A. The
    // flags already include the button being pressed.
    expect_messages(button(true, SDL_BUTTON_LEFT, 10, 20),
                    {{WM_LBUTTONDOWN, MK_LBUTTON, 0x0014000A}});
    // SDL button events carry no modifiers, so Shift has to be learned from this key press.
    key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    expect_messages(button(true, SDL_BUTTON_RIGHT, 319, 239),
                    {{WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, 0x00EF013F}});
    // The flags describe the moment after the release: left is gone, while right, still held,
    // remains.
    expect_messages(button(false, SDL_BUTTON_LEFT, 319, 239),
                    {{WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT, 0x00EF013F}});
    expect_messages(button(true, SDL_BUTTON_MIDDLE, 1, 2),
                    {{WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON | MK_SHIFT, 0x00020001}});
    // The high half of wparam names the X button, here 1, and the low half holds the usual flags.
    expect_messages(button(true, SDL_BUTTON_X1, 1, 2),
                    {{WM_XBUTTONDOWN, 0x00010000 | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_SHIFT,
                      0x00020001}});
    key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
    // Motion takes its buttons from the event's own mask: left and middle are reported, although
    // the presses above left right, middle and X1 held.
    expect_messages(motion(5, 6, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK),
                    {{WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON, 0x00060005}});
}

TEST_F(Translate, MouseOutsideTheClientAreaIsNotTheWindowsBusiness) {
    EXPECT_TRUE(motion(320, 10, 0).empty());
    // A held button makes no difference: a drag that leaves the client area is dropped too.
    EXPECT_TRUE(motion(-1, 10, SDL_BUTTON_LMASK).empty());
    EXPECT_TRUE(button(false, SDL_BUTTON_LEFT, 10, 240).empty());
    // The last pixel inside is 319, 239, one less than the client size on each axis.
    expect_messages(motion(319, 239, 0), {{WM_MOUSEMOVE, 0, 0x00EF013F}});
}

TEST_F(Translate, WheelCarriesTheDeltaAndTheScreenPosition) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    e.wheel.mouseX = 10;
    e.wheel.mouseY = 20;
    // One notch is 120, so -1 becomes -120, or 0xFF88 in the high half. Unlike the other mouse
    // messages the position is on the screen: 480 + 10 and 392 + 20.
    expect_messages(run(e), {{WM_MOUSEWHEEL, 0xFF880000u, make_lparam(490, 412)}});
    e.wheel.y = 2;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    // A flipped direction negates the delta: 2 notches become -240, which is 0xFF10.
    expect_messages(run(e), {{WM_MOUSEWHEEL, 0xFF100000u, make_lparam(490, 412)}});
}

TEST_F(Translate, WindowNotices) {
    expect_messages(window_event(SDL_WINDOWEVENT_FOCUS_GAINED),
                    {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}});
    // Not the reverse of gaining focus: WM_ACTIVATE comes before WM_ACTIVATEAPP here, but the
    // focus message is last both times.
    expect_messages(window_event(SDL_WINDOWEVENT_FOCUS_LOST),
                    {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, 0, 0}, {WM_KILLFOCUS, 0, 0}});
    expect_messages(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 480, 360),
                    {{WM_SIZE, SIZE_RESTORED, make_lparam(480, 360)}});
    // Window positions can be negative on the screen, so the low half holds -20 in 16 bits, 65516
    // when read unsigned.
    expect_messages(window_event(SDL_WINDOWEVENT_MOVED, -20, 332),
                    {{WM_MOVE, 0, make_lparam(-20, 332)}});
    expect_messages(window_event(SDL_WINDOWEVENT_EXPOSED), {{WM_PAINT, 0, 0}});
    expect_messages(window_event(SDL_WINDOWEVENT_MINIMIZED), {{WM_SIZE, SIZE_MINIMIZED, 0}});
    expect_messages(window_event(SDL_WINDOWEVENT_CLOSE), {{WM_CLOSE, 0, 0}});
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    // Quitting gives the same WM_CLOSE as closing the window, so the receiver has one shutdown
    // request to handle.
    expect_messages(run(quit), {{WM_CLOSE, 0, 0}});
}

}  // namespace
}  // namespace plexo
