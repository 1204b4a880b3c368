// recording.cpp
// Writing and reading the lines of a recorded session.
#include "host/recording.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace plexo {

namespace {

// Turns recorded calls into lines of text and back. A line holds the frame number, the method name
// and then values laid out as that method needs; this table gives the names for both directions.
// parse_recording walks a whole text, checks its version line, takes an optional seed and hands
// each remaining line that is not blank or a comment to parse_recorded_call. The parsers report
// failure by returning false with a reason, to which parse_recording adds the line number. A
// change to the layout in format_recorded_call needs the same change in parse_recorded_call.
constexpr struct {
    recorded_method method;
    const char* name;
} method_names[] = {
    {recorded_method::init_plexo, "init_plexo"},
    {recorded_method::getevents, "getevents"},
    {recorded_method::gettime, "gettime"},
    {recorded_method::getclipboard, "getclipboard"},
};

// Appends text in double quotes as printable ASCII only, so line breaks inside it cannot split the
// record. Other bytes become \x and two hex digits: the UTF-8 bytes of é are written \xc3\xa9.
void quote(const std::string& text, std::string& out) {
    out += '"';
    // Read as unsigned, bytes from 0x80 up stay in 128..255; a negative value would print as more
    // than two hex digits.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            }
        }
    }
    out += '"';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the escapes of quote. On failure, out may already hold the part decoded so far.
bool unquote(std::string_view s, std::string& out, std::string& reason) {
    // The size test also refuses a single quote character, which would otherwise pass as both the
    // opening and the closing one.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        reason = "the text is not in double quotes";
        return false;
    }
    s = s.substr(1, s.size() - 2);
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            reason = "a double quote inside the text is not written \\\"";
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash. There is none when the backslash stood
        // right before the closing quote.
        if (++i == s.size()) {
            reason = "the text ends in a lone backslash";
            return false;
        }
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Each digit is read only if it lies inside the text; a missing one counts as -1, like
            // a character that is not hex.
            const int hi = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? hex_digit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
                reason = "\\x needs two hex digits (not 00)";
                return false;
            }
            // For \x41 this is 4 * 16 + 1 = 65, the letter A. The index then skips both digits,
            // and the loop's own step moves past the second.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            reason = std::string("unknown escape \\") + s[i];
            return false;
        }
    }
    return true;
}

// The next space-separated word of `s`, which loses it.
std::string_view word(std::string_view& s) {
    // Leading spaces are dropped here, so the space left in front of the rest by the previous call
    // does no harm. An empty result means that no words are left.
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        s = {};
        return {};
    }
    s.remove_prefix(start);
    const size_t end = s.find(' ');
    std::string_view w = s.substr(0, end);
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    return w;
}

// Reads s as one number with nothing before or after it. from_chars stops quietly at the first
// character that does not fit, so "12x" is caught by the end test; a value out of range for T sets
// ec.
template <typename T>
bool whole(std::string_view s, T& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Reads three signed numbers separated by commas. The third takes all that remains, so "1,2,3,4"
// fails because "3,4" is not a number.
bool parse_event(std::string_view s, tevent& e) {
    int32_t v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? s.find(',') : s.size();
        if (comma == std::string_view::npos || !whole(s.substr(0, comma), v[i])) return false;
        s.remove_prefix(i < 2 ? comma + 1 : comma);
    }
    // The fields are unsigned but written as signed: 0xFFFFFFFF is stored as -1 and becomes
    // 0xFFFFFFFF again here.
    e = {static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2])};
    return true;
}

}  // namespace

const char* recorded_method_name(recorded_method m) {
    for (const auto& n : method_names)
        if (n.method == m) return n.name;
    return "?";
}

// Returns the line without a line break, which the caller has to add.
std::string format_recorded_call(const recorded_call& call) {
    std::string line = std::to_string(call.frame) + ' ' + recorded_method_name(call.method);
    switch (call.method) {
    case recorded_method::init_plexo:
        line += ' ' + std::to_string(call.pair[0]) + ' ' + std::to_string(call.pair[1]);
        break;
    // Without events the line ends after the method name, and reading it back gives an empty list.
    case recorded_method::getevents:
        for (const tevent& e : call.events)
            line += ' ' + std::to_string(static_cast<int32_t>(e.message)) + ',' +
                    std::to_string(static_cast<int32_t>(e.wparam)) + ',' +
                    std::to_string(static_cast<int32_t>(e.lparam));
        break;
    case recorded_method::gettime: {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, call.time);  // shortest round trip
        line += ' ';
        // to_chars adds no terminating null, so r.ptr marks the end of the number.
        line.append(buf, r.ptr);
        break;
    }
    case recorded_method::getclipboard:
        line += ' ';
        quote(call.text, line);
        break;
    }
    return line;
}

// Fills a local call and moves it to out only at the end, so out is unchanged on failure. The line
// field is left for parse_recording to set.
bool parse_recorded_call(std::string_view line, recorded_call& out, std::string& reason) {
    recorded_call call;
    std::string_view rest = line;
    if (!whole(word(rest), call.frame)) {
        reason = "the line does not start with a frame number";
        return false;
    }
    const std::string_view name = word(rest);
    bool known = false;
    for (const auto& n : method_names)
        if (name == n.name) call.method = n.method, known = true;
    if (!known) {
        reason = "\"" + std::string(name) + "\" is not a recorded method";
        return false;
    }
    switch (call.method) {
    case recorded_method::init_plexo:
        // The last word must be empty, so a third value is refused. The order of the tests
        // matters, as each call of word consumes input.
        if (!whole(word(rest), call.pair[0]) || !whole(word(rest), call.pair[1]) ||
            !word(rest).empty()) {
            reason = "init_plexo needs two whole numbers";
            return false;
        }
        break;
    case recorded_method::getevents:
        for (std::string_view w = word(rest); !w.empty(); w = word(rest)) {
            tevent e{};
            if (!parse_event(w, e)) {
                reason = "the event \"" + std::string(w) + "\" is not message,wparam,lparam";
                return false;
            }
            call.events.push_back(e);
        }
        break;
    case recorded_method::gettime:
        // from_chars also accepts "inf" and "nan", hence the test for a finite value.
        if (!whole(word(rest), call.time) || !std::isfinite(call.time) || !word(rest).empty()) {
            reason = "gettime needs one number";
            return false;
        }
        break;
    case recorded_method::getclipboard: {
        // The text may contain spaces, so the rest of the line is taken whole instead of by word.
        // Spaces after the closing quote are therefore an error.
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos || !unquote(rest.substr(start), call.text, reason)) {
            if (start == std::string_view::npos) reason = "getclipboard needs a quoted text";
            return false;
        }
        break;
    }
    }
    out = std::move(call);
    return true;
}

// Clears out first and fills it as it goes: after a failure it still holds the seed and calls read
// before the bad line, so use it only when the result is true.
bool parse_recording(std::string_view text, recording& out, std::string& reason) {
    out = recording{};
    std::vector<recorded_call>& calls = out.calls;
    int number = 0;
    bool version_seen = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank lines and comments are counted too, so the numbers in messages match those in an
        // editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        if (!version_seen) {
            // This must be the very first line; a comment or blank line above it is refused.
            if (line != recording_version_line) {
                reason = "line 1 is \"" + std::string(line.substr(0, 60)) +
                         "\", not \"" + std::string(recording_version_line) +
                         "\": not a recording this version of Plexo reads";
                return false;
            }
            version_seen = true;
            continue;
        }
        // The blank test comes first because front() needs a line that is not empty. A comment has
        // its # in the first column.
        if (line.find_first_not_of(' ') == std::string_view::npos || line.front() == '#') continue;
        if (line.starts_with("seed ")) {
            uint32_t seed = 0;
            // Reading into a uint32_t refuses negative numbers and anything above 4294967295.
            if (!calls.empty() || out.seed || !whole(line.substr(5), seed)) {
                reason = "line " + std::to_string(number) +
                         ": one \"seed N\" line (N in 0..4294967295) may come before the calls";
                return false;
            }
            out.seed = seed;
            continue;
        }
        recorded_call call;
        if (!parse_recorded_call(line, call, reason)) {
            reason = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        // Equal frame numbers are fine, since several calls can belong to one frame; only a step
        // back is refused.
        if (!calls.empty() && call.frame < calls.back().frame) {
            reason = "line " + std::to_string(number) + ": frame " + std::to_string(call.frame) +
                     " comes after frame " + std::to_string(calls.back().frame);
            return false;
        }
        call.line = number;
        calls.push_back(std::move(call));
    }
    // Reached only for a text of no bytes, as any first line either matches or returns above.
    if (!version_seen) {
        reason = "the file is empty, not a recording";
        return false;
    }
    return true;
}

}  // namespace plexo
