// main.cpp
// plexo-check: replays a recorded session headless and compares the captured frames with
// the expected ones (a folder of PNG files or a digest file). Started like plexo, from the
// game's start folder; the game runs in a fresh copy of its folder without cache/, so that
// every check sees the textures a first run sees. Exit status 0 when every frame matches,
// 1 when one differs or the replay fails, 2 for a wrong command line.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plexo_version.h"
#include "tools/check/frames.h"

// Replays a recording in a child process with frame capture switched on, then judges the captured
// frames. main reads the options, makes the paths absolute, empties the output folder, copies the
// game into it, runs the program there and passes the frames folder either to update or to one of
// the two comparisons. The paths must be absolute before the run because the child changes its
// working folder. The output folder is removed after a success and kept after a mismatch, so that
// the frames can be looked at.
extern char** environ;

namespace fs = std::filesystem;
using namespace plexo::check;

namespace {

const char* usage =
    "usage: plexo-check [options] RECORDING EXPECTED [SCRIPT [ARG...]]\n"
    "Replays RECORDING (made with PLEXO_RECORD) headless with the game of the parent folder,\n"
    "as plexo would run SCRIPT (default main.py), and compares the presented frames with\n"
    "EXPECTED: a folder of frame-NNNNNN.png files, or a digest file (plexo-frames 1).\n"
    "  --update        write the captured frames as EXPECTED instead of comparing\n"
    "                  (a folder, or a digest file when EXPECTED ends in .txt or is a file)\n"
    "  --every K       capture and compare every K-th frame only (PLEXO_CAPTURE_EVERY)\n"
    "  --plexo PATH    the program to run (default: plexo beside plexo-check, else on PATH)\n"
    "  --out DIR       where the run, its frames and the difference image go\n"
    "                  (default plexo-check-out; removed again when every frame matches)\n"
    "  --in-place      run in the game's own folder (its cache/ then decides the textures)\n"
    "  --help, --version  this text; the version\n"
    "Exit status: 0 every frame matches, 1 a frame differs or the replay failed, 2 usage.\n";

// Returns 1, the exit status for a failure, so that a caller can report and leave in one
// statement.
int fail(const std::string& line) {
    std::fprintf(stderr, "plexo-check: %s\n", line.c_str());
    return 1;
}

std::string default_program() {
    char self[PATH_MAX];
    // readlink does not terminate its result, so the string is built from the returned length. If
    // the link cannot be read or no executable lies beside this one, the bare name returned below
    // makes execvp search PATH.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const fs::path beside = fs::path(std::string(self, static_cast<size_t>(n))).parent_path() / "plexo";
        if (access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    return "plexo";
}

// A copy of `from` in `to`, without the top-level cache/ and without `skip` (the output
// folder, which may lie inside the game folder).
bool copy_game(const fs::path& from, const fs::path& to, const fs::path& skip, std::string& reason) {
    std::error_code ec;
    fs::create_directories(to, ec);
    // Errors travel through `ec`: increment sets it and the loop condition ends the walk, so a
    // folder that cannot be read becomes a false result with a reason.
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        const fs::path rel = p.lexically_relative(from);
        // The depth test limits the exclusion to the top level: cache/ is skipped, but data/cache/
        // is copied. Skipping the output folder keeps the walk from descending into the copy it is
        // making.
        if ((it.depth() == 0 && rel == "cache") || p == skip) {
            // `continue` alone would skip just the folder's own entry; the iterator would still
            // enter it and copy what it holds.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec))
            fs::create_directories(to / rel, ec);
        else if (it->is_regular_file(ec))
            fs::copy_file(p, to / rel, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (ec) reason = ec.message();
    return !ec;
}

// Runs the program in `cwd` with the extra environment; its status, or -1.
int run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
        const std::vector<std::string>& env) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        // Inherited settings for these names are dropped, so a PLEXO_RECORD or PLEXO_FRAMES left
        // in the caller's shell does not change the replay. The "=" belongs to each name: without
        // it, PLEXO_CAPTURE would also match every longer name that starts with it.
        const std::string v = *e;
        bool replaced = false;
        for (const char* name : {"PLEXO_HEADLESS=", "PLEXO_REPLAY=", "PLEXO_RECORD=", "PLEXO_CAPTURE=",
                                 "PLEXO_CAPTURE_EVERY=", "PLEXO_FRAMES="})
            replaced |= v.starts_with(name);
        if (!replaced) environment.push_back(v);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp, argv;
    // These pointers refer into the strings of `environment`, which must not grow or change from
    // here until the exec.
    for (std::string& s : environment) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = program;
    argv.push_back(prog.data());
    std::vector<std::string> a = args;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    // Brings out text that is still buffered before the child writes, and keeps the child from
    // inheriting a copy of it.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // _exit ends the child without running the parent's exit handlers or flushing its copied
        // buffers. 127 is the shell's status for a command that cannot be started.
        if (chdir(cwd.c_str()) != 0) _exit(127);
        // execvp takes no environment argument; it uses `environ`, which is replaced here in the
        // child alone.
        environ = envp.data();
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "plexo-check: cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by a signal is reported the way shells do it: signal 11 gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool is_digest_file(const fs::path& expected) {
    std::error_code ec;
    // What exists decides first: a folder is a folder even if its name ends in .txt, and anything
    // else that exists is a digest file. The extension counts only for a new path, so a new
    // `a.txt` becomes a digest file and a new `a` a folder.
    if (fs::is_directory(expected, ec)) return false;
    return fs::exists(expected, ec) || expected.extension() == ".txt";
}

int update(const fs::path& frames, const fs::path& expected) {
    const std::vector<std::string> names = frame_files(frames);
    // Stops before EXPECTED is touched, so a replay without frames does not wipe the earlier ones.
    if (names.empty()) return fail("the replay captured no frames");
    std::string reason;
    if (is_digest_file(expected)) {
        std::vector<frame_digest> digests;
        for (const std::string& name : names) {
            plexo::image img;
            if (!plexo::image_decode(plexo::image_format::png, (frames / name).string(), img, reason))
                return fail("cannot read " + (frames / name).string() + ": " + reason);
            digests.push_back({name, img.width, img.height, frame_crc(img)});
        }
        if (!write_digests(expected.string(), digests, reason)) return fail(reason);
    } else {
        std::error_code ec;
        fs::create_directories(expected, ec);
        // Old frames go first: after a shorter recording, the leftover names would be expected by
        // the next check and reported as not captured. Files with other names in the folder stay.
        for (const std::string& old : frame_files(expected.string())) fs::remove(expected / old, ec);
        for (const std::string& name : names)
            if (!fs::copy_file(frames / name, expected / name, fs::copy_options::overwrite_existing, ec))
                return fail("cannot write " + (expected / name).string() + ": " + ec.message());
    }
    std::printf("plexo-check: wrote %zu frames to %s\n", names.size(), expected.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = default_program(), every, out_name = "plexo-check-out";
    bool do_update = false, in_place = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        // Once RECORDING has been seen, everything after it is positional, so arguments such as
        // --update behind SCRIPT reach the script. Options for this program must therefore come
        // before RECORDING.
        if (!positional.empty() || a.empty() || a[0] != '-') positional.push_back(a);
        else if (a == "--update") do_update = true;
        else if (a == "--in-place") in_place = true;
        else if (a == "--plexo" && has_value) program = argv[++i];
        else if (a == "--out" && has_value) out_name = argv[++i];
        else if (a == "--every" && has_value) every = argv[++i];
        else if (a == "--help" || a == "-h") return std::fputs(usage, stdout), 0;
        else if (a == "--version") return std::printf("plexo-check %s\n", PLEXO_VERSION), 0;
        else return std::fputs(usage, stderr), 2;
    }
    if (positional.size() < 2) return std::fputs(usage, stderr), 2;

    std::error_code ec;
    const fs::path start = fs::current_path(ec);
    // Normalising removes "." and ".." parts; copy_game compares paths by their text and would
    // otherwise not recognise the output folder.
    const fs::path recording = fs::absolute(positional[0]).lexically_normal();
    const fs::path expected = fs::absolute(positional[1]).lexically_normal();
    const fs::path out = fs::absolute(out_name).lexically_normal();
    // The program starts in the copied folder: a path given relative to here must still name it.
    if (program.find('/') != std::string::npos) program = fs::absolute(program).lexically_normal().string();
    const std::vector<std::string> script_args(positional.begin() + 2, positional.end());
    // These checks come before remove_all, so a mistyped path does not cost the output kept from
    // the last run.
    if (!fs::is_regular_file(recording, ec)) return fail("no recording " + recording.string());
    if (!do_update && !fs::exists(expected, ec)) return fail("no expected frames " + expected.string());

    // Frames left from an earlier run would otherwise be taken for captured ones.
    fs::remove_all(out, ec);
    fs::path run_in = start;
    if (!in_place) {
        // The whole parent folder is copied and the same subfolder entered: started in /g/app/bin,
        // the copy of /g/app is out/game and the program runs in out/game/bin.
        const fs::path game = start.parent_path();
        std::string reason;
        if (!copy_game(game, out / "game", out, reason))
            return fail("cannot copy the game folder " + game.string() + " to " + out.string() + ": " + reason);
        run_in = out / "game" / start.lexically_relative(game);
        fs::create_directories(run_in, ec);
    }
    const fs::path frames = out / "frames";
    std::vector<std::string> env = {"PLEXO_HEADLESS=1", "PLEXO_REPLAY=" + recording.string(),
                                    "PLEXO_CAPTURE=" + frames.string()};
    if (!every.empty()) env.push_back("PLEXO_CAPTURE_EVERY=" + every);
    const int status = run(program, script_args, run_in, env);
    // Covers a program that could not be started (127), one killed by a signal and a failed fork
    // (-1); frames from such a run are not compared.
    if (status != 0)
        return fail("the replay ended with status " + std::to_string(status) + " (its messages are above)");

    if (do_update) {
        const int r = update(frames, expected);
        if (r == 0) fs::remove_all(out, ec);
        return r;
    }
    const outcome result =
        is_digest_file(expected)
            ? [&] {
                  // The lambda turns an unreadable digest file into an outcome with a failure
                  // text, so both kinds of EXPECTED end in the same test below.
                  std::vector<frame_digest> digests;
                  std::string reason;
                  if (!read_digests(expected.string(), digests, reason)) return outcome{0, reason};
                  return compare_digests(frames.string(), digests);
              }()
            : compare_folders(frames.string(), expected.string(), (out / "difference.png").string());
    if (!result.failure.empty()) {
        fail(result.failure);
        std::fprintf(stderr, "plexo-check: the captured frames are in %s\n", frames.c_str());
        return 1;
    }
    std::printf("plexo-check: %d frames match %s\n", result.frames, expected.c_str());
    fs::remove_all(out, ec);
    return 0;
}
