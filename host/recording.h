// recording.h
// The text format of a recorded session: everything a script received from outside the
// engine, one line a call, in call order. The first line names the format and its version;
// the second, when present, the seed rnd started from; then each line is the frame number
// (flipbuffer calls completed before the call), the method's name and what it returned:
//
//   plexo-recording 1
//   seed 12345
//   0 init_plexo 0 0
//   0 getevents 1,0,0 24,1,0
//   0 gettime 3155889600.5
//   12 getevents
//   12 getclipboard "Plexo demo: 3 of 10 coins \"x\" \xe9"
//
// getevents lists its events as message,wparam,lparam (none when the list was empty);
// gettime writes the shortest text that reads back as the same double; getclipboard's text
// is quoted, with \\, \", \n, \r, \t and \xHH for the other bytes outside 0x20..0x7E.
// Empty lines and lines starting with '#' are skipped, so a person can annotate a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/input.h"

namespace plexo {

constexpr std::string_view recording_version_line = "plexo-recording 1";

enum class recorded_method { init_plexo, getevents, gettime, getclipboard };
const char* recorded_method_name(recorded_method m);

struct recorded_call {
    uint64_t frame = 0;
    recorded_method method = recorded_method::getevents;
    std::vector<tevent> events;   // getevents
    double time = 0.0;            // gettime
    std::string text;             // getclipboard
    int32_t pair[2] = {0, 0};     // init_plexo
    int line = 0;                 // where it was read (0: not read from a file)
};

// The call's line, without the newline.
std::string format_recorded_call(const recorded_call& call);
// Reads one call line; false with a reason when the line is not one.
bool parse_recorded_call(std::string_view line, recorded_call& out, std::string& reason);

struct recording {
    std::optional<uint32_t> seed;
    std::vector<recorded_call> calls;
};

// A whole recording as text: the version line, the seed, then the calls. False with a
// reason that names the line when the text is not a recording of this version.
bool parse_recording(std::string_view text, recording& out, std::string& reason);

}  // namespace plexo
