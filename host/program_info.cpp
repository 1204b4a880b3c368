// program_info.cpp
#include "host/program_info.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "plexo_version.h"

namespace plexo {

namespace {

namespace fs = std::filesystem;

// Answers a lone --help or --version on standard output and tells the caller whether it did. The
// help text ends with a list of folders that exist near the executable: own_folder asks the system
// where the running program lies, found tries each candidate relative to that place, and entries
// that came back empty are left out. Nothing is kept between calls.
fs::path own_folder() {
    char buf[PATH_MAX];
    // readlink writes no terminating null, so the path below is built from the returned length n.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // An empty path makes the candidates in found resolve against the current folder.
    if (n <= 0)
        return {};
    return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

// The first of the folders, relative to the program's own, that exists (empty when none
// does): installed trees put data in ../share wherever the tree was moved, the build folder
// keeps it beside the program.
std::string found(const fs::path& base, std::initializer_list<const char*> candidates) {
    std::error_code ec;
    for (const char* c : candidates) {
        // Folds ".." by text alone, for a clean path to print: /opt/p/bin with
        // ../share/plexo/fonts gives /opt/p/share/plexo/fonts.
        const fs::path p = (base / c).lexically_normal();
        // With ec passed, a folder that is missing or cannot be examined counts as not found
        // instead of throwing.
        if (fs::is_directory(p, ec))
            return p.string();
    }
    return {};
}

}  // namespace

bool answer_info_option(int argc, char** argv, const char* program, const char* interpreter) {
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", program, PLEXO_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") != 0)
        return false;
    std::printf(
        "usage: %s [SCRIPT [ARG...]]\n"
        "       %s --help | --version\n"
        "Runs SCRIPT (default main.py) in %s with the module plexo, a software renderer.\n"
        "The program first changes to the parent of the current folder: SCRIPT and every file\n"
        "the script names are found there. sys.argv holds the program's path and every ARG.\n"
        "Exit status: 0 when the script returns or the window is closed, the script's own\n"
        "sys.exit status, 1 after an uncaught error.\n"
        "\n"
        "Run-time options are environment variables, for example:\n"
        "  PLEXO_SOUND=1     sound_play and sound_stop play real sounds\n"
        "  PLEXO_QUIET=1     no hint lines on standard error\n"
        "(the manual page %s(1) lists them all)\n",
        program, program, interpreter, program);
    const fs::path self = own_folder();
    const struct {
        const char* label;
        std::string folder;
    } places[] = {
        {"Bitmap fonts", found(self, {"../share/plexo/fonts", "fonts"})},
        {"Documentation", found(self, {"../share/doc/plexo"})},
        {"Demo", found(self, {"../share/doc/plexo/demo", "demo"})},
        {"Examples", found(self, {"../share/doc/plexo/examples", "examples"})},
    };
    bool first = true;
    for (const auto& p : places) {
        if (p.folder.empty())
            continue;
        // The blank line comes out with the first folder printed, so none appears when no folder
        // exists. The colon is joined to the label before padding, which keeps the paths in one
        // column.
        std::printf("%s%-15s %s\n", first ? "\n" : "", (std::string(p.label) + ":").c_str(),
                    p.folder.c_str());
        first = false;
    }
    return true;
}

}  // namespace plexo
