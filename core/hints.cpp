// hints.cpp
#include "core/hints.h"

#include <cstdio>
#include <unordered_set>

#include "core/options.h"

namespace plexo {
namespace {
std::unordered_set<std::string>& written() {
    static std::unordered_set<std::string> keys;
    return keys;
}
}  // namespace

bool hint_once(const std::string& key, const std::string& line) {
    if (run_options().quiet) return false;
    if (!written().insert(key).second) return false;
    std::fprintf(stderr, "plexo: %s\n", line.c_str());
    std::fflush(stderr);
    return true;
}

void reset_hints_for_test() { written().clear(); }

}  // namespace plexo
