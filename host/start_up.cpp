// start_up.cpp
#include "host/start_up.h"

#include <unistd.h>

#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/scene.h"
#include "display/display.h"
#include "host/engine_thread.h"
#include "host/methods.h"
#include "host/module.h"
#include "host/program_info.h"
#include "shading/registry.h"
#include "core/vary.h"
#include "text2d/draw2d.h"
#include "text2d/font.h"

namespace plexo {

void modules_start() {
    engine_start();
    display_module_start();
    register_initializer("Plexo Module", register_methods);
    if (vary) vary[PLEXO_VARY_OPACITY] = 256;
}

void modules_stop() {
    draw_queued_sprites();  // none may outlive the scene
    pending = {};
    scene_destroy();
    display_close();
    shader_table_clear();

    display_module_stop();

    font_table_release();
    engine_stop();
}

namespace {

std::string executable_path(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    char* real = realpath(argv0, nullptr);
    std::string path = real ? real : argv0;
    std::free(real);
    return path;
}

// What a person needs when the script itself was not found: where the program looked, and
// why there.
std::string missing_script_note(const std::string& script) {
    std::error_code ec;
    const std::string tried = std::filesystem::absolute(script, ec).string();
    return " (tried " + (ec ? script : tried) +
           "; names are taken from the parent of the folder the program was started in)";
}

int run(int argc, char** argv, interpreter_loader load, std::unique_ptr<interpreter_host>& host) {
    std::setlocale(LC_NUMERIC, "C");
    the_script_module().name = "plexo";
    const std::string program = executable_path(argv[0]);
    // Every relative name from here on resolves against the parent of the starting directory.
    if (chdir("..") != 0) {
        // Like the designed program, carry on where we are: the script's own open fails
        // visibly if the directory mattered.
    }

    std::vector<std::string> arguments(argv + 1, argv + argc);
    script_host_start start = create_script_module(load, program, arguments);
    if (!start.host) {
        std::fputs(start.failure.c_str(), stderr);
        return 1;
    }
    host = std::move(start.host);

    const std::string script = resolve_path(argc > 1 ? std::string(argv[1]) : std::string("main.py"));
    if (auto failure = host->run_script(script)) {
        std::string message = failure->message;
        if (!path_exists(script)) message += missing_script_note(script);
        std::fprintf(stderr, "plexo: %s: %s\n", failure->type_name.c_str(), message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int run_program(int argc, char** argv, interpreter_loader load, const char* program,
                const char* interpreter) {
    if (answer_info_option(argc, argv, program, interpreter)) return 0;
    run_options();  // read where the program was started: relative names in them resolve here
    modules_start();
    std::unique_ptr<interpreter_host> host;
    int status = run(argc, argv, load, host);
    modules_stop();
    host.reset();  // the interpreter itself is not finalised
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace plexo
