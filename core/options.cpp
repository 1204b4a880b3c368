// options.cpp
// Parsing of the PLEXO_* environment variables.
#include "core/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace plexo {
namespace {

bool flag(const char* v) { return v && v[0] == '1' && v[1] == '\0'; }

// A whole decimal number in lo..hi, or nothing (with a warning) when the text is not one.
std::optional<uint64_t> number(const char* name, const char* v, uint64_t lo, uint64_t hi,
                               void (*warn)(const std::string&)) {
    if (!v || !*v) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = (*v >= '0' && *v <= '9') ? std::strtoull(v, &end, 10) : 0;
    if (!end || *end != '\0' || errno == ERANGE || n < lo || n > hi) {
        warn(std::string("plexo: ") + name + "=" + v + " ignored: expected a whole number in " +
             std::to_string(lo) + ".." + std::to_string(hi));
        return std::nullopt;
    }
    return n;
}

void warn_stderr(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }
const char* env(const char* name) { return std::getenv(name); }

std::optional<options>& current() {
    static std::optional<options> o;
    return o;
}

}  // namespace

options read_options(const char* (*lookup)(const char*), void (*warn)(const std::string&)) {
    options o;
    o.headless = flag(lookup("PLEXO_HEADLESS"));
    if (auto n = number("PLEXO_FRAMES", lookup("PLEXO_FRAMES"), 1, UINT64_MAX, warn)) o.frames = *n;
    if (const char* v = lookup("PLEXO_CAPTURE")) o.capture_dir = v;
    if (auto n = number("PLEXO_CAPTURE_EVERY", lookup("PLEXO_CAPTURE_EVERY"), 1, UINT32_MAX, warn))
        o.capture_every = uint32_t(*n);
    if (auto n = number("PLEXO_SEED", lookup("PLEXO_SEED"), 0, UINT32_MAX, warn)) o.seed = uint32_t(*n);
    if (const char* v = lookup("PLEXO_RECORD")) o.record_file = v;
    if (const char* v = lookup("PLEXO_REPLAY")) o.replay_file = v;
    if (auto n = number("PLEXO_RATE", lookup("PLEXO_RATE"), 1, 1000, warn)) o.rate = uint32_t(*n);
    o.quiet = flag(lookup("PLEXO_QUIET"));
    o.sound = flag(lookup("PLEXO_SOUND"));
    return o;
}

namespace {
// Relative file names in the options are taken from the folder the program was started in
// (the first read comes before the program changes to the parent folder).
void make_absolute(std::string& path) {
    if (path.empty() || path.front() == '/') return;
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) path = (cwd / path).lexically_normal().string();
}
}  // namespace

const options& run_options() {
    auto& o = current();
    if (!o) {
        o = read_options(env, warn_stderr);
        make_absolute(o->capture_dir);
        make_absolute(o->record_file);
        make_absolute(o->replay_file);
    }
    return *o;
}

void set_run_options_for_test(const options& o) { current() = o; }

}  // namespace plexo
