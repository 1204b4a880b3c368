// paths.cpp
// The resolver behind every file name from a script or from the engine. Scripts written on
// Windows use backslashes and any letter case; on a case-sensitive file system the name is
// then looked up component by component. The walk holds the folder reached so far open and
// asks only about the next component relative to it, so each step costs its own component
// and the whole walk stays linear however many components the name has.
#include "core/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/hints.h"

namespace plexo {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool same_ignoring_case(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return b[i] == '\0';
}

// An open folder of the walk (O_PATH: it only anchors the next lookup).
class folder {
public:
    explicit folder(int fd) : fd_(fd) {}
    ~folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    folder(const folder&) = delete;
    folder& operator=(const folder&) = delete;
    bool valid() const { return fd_ >= 0; }
    bool has(const std::string& entry) const {
        struct stat st {};
        return ::fstatat(fd_, entry.c_str(), &st, 0) == 0;
    }
    // The folder `entry` of this one; invalid when it is none.
    void enter(const std::string& entry) {
        const int next = ::openat(fd_, entry.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd_);
        fd_ = next;
    }
    // The entry that matches `component` ignoring case; the smallest such name when several
    // do (so the choice does not depend on the folder's order); empty when none.
    std::string match(std::string_view component) const {
        const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listing < 0) return {};
        DIR* d = ::fdopendir(listing);
        if (!d) {
            ::close(listing);
            return {};
        }
        std::string best;
        while (const dirent* e = ::readdir(d)) {
            if (same_ignoring_case(component, e->d_name) && (best.empty() || best > e->d_name)) best = e->d_name;
        }
        ::closedir(d);
        return best;
    }

private:
    int fd_;
};

}  // namespace

std::string resolve_path(const std::string& name) {
    if (name.empty() || exists(name)) return name;

    std::string slashed = name;
    for (char& c : slashed)
        if (c == '\\') c = '/';

    // Components are taken in order; empty ones (a leading "/", doubled or trailing slashes)
    // are kept so that the result has the shape of the name.
    std::string result;
    result.reserve(slashed.size());
    folder at(::open(slashed[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    bool matching = at.valid();  // false once a component has no entry: the rest cannot exist
    std::string part;
    size_t start = 0;
    for (bool first = true;; first = false) {
        const size_t slash = slashed.find('/', start);
        const size_t end = slash == std::string::npos ? slashed.size() : slash;
        const bool last = slash == std::string::npos;
        if (!first) result += '/';
        part.assign(slashed, start, end - start);
        if (!matching || part.empty() || part == ".") {
            result += part;
        } else {
            if (part == ".." || at.has(part)) {
                result += part;
            } else {
                const std::string found = at.match(part);
                if (found.empty()) {
                    matching = false;
                    result += part;
                } else {
                    result += found;
                    part = found;
                }
            }
            if (matching && !last) {
                at.enter(part);
                matching = at.valid();
            }
        }
        if (last) break;
        start = slash + 1;
    }
    return result;
}

bool path_exists(const std::string& name) { return !name.empty() && exists(resolve_path(name)); }

void check_file_name(const char* method, const char* arg, const std::string& name) {
    if (name.find('\0') != std::string::npos)
        raise_error(error_kind::value_error, std::string(method) + ": " + arg + " must not contain a zero byte");
}

std::string lookup_folder(const std::string& name) {
    std::error_code ec;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        const size_t slash = name.find_last_of("/\\");
        return slash == 0 ? "/" : name.substr(0, slash);
    }
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

void hint_missing_file(const char* method, const std::string& name) {
    hint_once("missing file " + name, std::string(method) + ": no file " + hint_name(name) + " in " +
                                          lookup_folder(name) +
                                          " (relative names are looked up in the working directory)");
}

}  // namespace plexo
