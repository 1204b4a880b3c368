// main.cpp
// The program: module start-up, the main program (working directory, interpreter, module,
// launch), and tear-down in the reverse order of start-up.
#include <unistd.h>

#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/scene.h"
#include "core/vary.h"
#include "display/display.h"
#include "host/interpreter.h"
#include "host/launch.h"
#include "host/methods.h"
#include "host/module.h"
#include "host/program_info.h"
#include "shading/registry.h"
#include "text2d/font.h"

namespace {

using namespace plexo;

// Module start-up in link order: engine, display, script bindings.
void modules_start() {
    engine_start();
    display_module_start();
    register_initializer("Plexo Module", register_methods);
    if (vary) vary[PLEXO_VARY_OPACITY] = 256;
}

// Tear-down in reverse: script bindings, display, engine.
void modules_stop() {
    scene_destroy();
    display_close();
    shader_table_clear();

    display_module_stop();

    font_table_release();
    engine_stop();
}

std::string executable_path(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    char* real = realpath(argv0, nullptr);
    std::string path = real ? real : argv0;
    std::free(real);
    return path;
}

// Main program steps 1 to 6; the exit status of a script that returns or fails.
int run(int argc, char** argv, std::unique_ptr<interpreter_host>& host) {
    std::setlocale(LC_NUMERIC, "C");
    the_script_module().name = "plexo";
    const std::string program = executable_path(argv[0]);
    // Every relative name from here on resolves against the parent of the starting directory.
    if (chdir("..") != 0) {
        // Like the designed program, carry on where we are: the script's own open fails
        // visibly if the directory mattered.
    }

    std::vector<std::string> arguments(argv + 1, argv + argc);
    script_host_start start = create_script_module(default_interpreter_libraries, program, arguments);
    if (!start.host) {
        std::fputs(start.failure.c_str(), stderr);
        return 1;
    }
    host = std::move(start.host);

    const std::string script = resolve_path(argc > 1 ? std::string(argv[1]) : std::string("main.py"));
    if (auto failure = host->run_main(launch_statement(script))) {
        std::fprintf(stderr, "plexo: %s: %s\n", failure->type_name.c_str(), failure->message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (answer_info_option(argc, argv, "plexo", "CPython 2.7"))
        return 0;
    run_options();  // read where the program was started: relative names in them resolve here
    modules_start();
    std::unique_ptr<interpreter_host> host;
    int status = run(argc, argv, host);
    modules_stop();
    host.reset();  // the interpreter itself is not finalised
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
