// hints.cpp
#include "core/hints.h"

#include <cstdio>
#include <unordered_set>

#include "core/options.h"

namespace plexo {
namespace {
// Prints each keyed hint line to standard error once, using a process-wide set of keys that is
// created on first use.
std::unordered_set<std::string>& written() {
    static std::unordered_set<std::string> keys;
    return keys;
}
}  // namespace

bool hint_once(const std::string& key, const std::string& line) {
    // Checked before the insert, so a hint suppressed here does not use up its key.
    if (run_options().quiet) return false;
    if (!written().insert(key).second) return false;
    std::fprintf(stderr, "plexo: %s\n", line.c_str());
    std::fflush(stderr);
    return true;
}

std::string hint_name(const std::string& name) {
    constexpr size_t shown = 200;
    return "\"" + (name.size() > shown ? name.substr(0, shown) + "\"..." : name + "\"");
}

void reset_hints_for_test() { written().clear(); }

}  // namespace plexo
