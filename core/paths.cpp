// paths.cpp
// The resolver behind every file name from a script or from the engine. Scripts written on
// Windows use backslashes and any letter case; on a case-sensitive file system the name is
// then looked up component by component.
#include "core/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace plexo {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// ASCII only: the bytes of a name carry no character set, and Windows' own folding of
// the letters beyond ASCII depends on the code page the script was written under.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || fold(a[i]) != fold(b[i])) return false;
    }
    return b[i] == '\0';
}

// The entry of `dir` that matches `component` ignoring case; the smallest such name when
// several do (so the choice does not depend on the directory's order); empty when none.
std::string match_entry(const std::string& dir, const std::string& component) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        if (same_ignoring_case(component, e->d_name) && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    ::closedir(d);
    return best;
}

}  // namespace

std::string resolve_path(const std::string& name) {
    if (name.empty() || exists(name)) return name;

    std::string slashed = name;
    for (char& c : slashed)
        if (c == '\\') c = '/';

    // Split into components; empty ones (leading "/", doubled or trailing slashes) are kept
    // so that the result has the shape of the name.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = slashed.find('/', start);
        parts.push_back(slashed.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }

    std::string result;
    bool matching = true;  // false once a component has no entry: the rest cannot exist
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string dir = result;
        if (i > 0) result += '/';
        if (!matching || part.empty() || part == "." || part == "..") {
            result += part;
            continue;
        }
        if (exists(result + part)) {
            result += part;
            continue;
        }
        std::string found = match_entry(i == 0 ? std::string() : (dir.empty() ? "/" : dir), part);
        if (found.empty()) {
            matching = false;
            result += part;
        } else {
            result += found;
        }
    }
    return result;
}

bool path_exists(const std::string& name) { return !name.empty() && exists(resolve_path(name)); }

}  // namespace plexo
