// paths.h
// The one resolver for every file name that comes from a script or from the engine.
// The name exactly as given is tried first; when it does not exist, backslashes become "/"
// and each component is matched case-insensitively against its directory's entries.
#pragma once

#include <string>

namespace plexo {

// The path to open: the existing file the name denotes, or, when none exists, the name
// with backslashes turned into "/" (so that creating it puts it where a Windows script means).
// The work is linear in the name's length (plus the entries of the folders it walks).
std::string resolve_path(const std::string& name);
bool path_exists(const std::string& name);  // through resolve_path

// Every file name a script hands to the engine passes here first: ValueError
// "<method>: <arg> must not contain a zero byte", as Python's own open refuses such names
// (the system's file interface would silently cut the name at that byte).
void check_file_name(const char* method, const char* arg, const std::string& name);

// The folder a relative name is looked up in (the working directory), or an absolute
// name's own folder.
std::string lookup_folder(const std::string& name);

// One hint line per distinct name that a loading method did not find, naming the name as
// given and the folder it was looked up in (core/hints.h: off under PLEXO_QUIET=1).
void hint_missing_file(const char* method, const std::string& name);

// A to Z become a to z, every other byte stays: names carry no character set, and Windows'
// own folding of the letters beyond ASCII depends on the code page a script was written under.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline std::string ascii_lower(std::string s) {
    for (char& c : s) c = ascii_lower(c);
    return s;
}

}  // namespace plexo
