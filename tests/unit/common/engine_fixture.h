// engine_fixture.h
// The one fixture of the unit tests that drive the engine. Each test runs in its own empty
// temporary working directory (relative file names resolve there) with a started engine
// and a zeroed vary block (opacity 256, as module registration sets it); an area's fixture
// may also ask for the built-in routines (fast or reference forms) and a cleared scene.
// Tear-down releases fonts, scene, shader table and engine, and removes the directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/engine.h"
#include "core/renderer.h"
#include "core/scene.h"
#include "core/vary.h"
#include "shading/registry.h"
#include "text2d/font.h"

namespace plexo_test {

struct engine_setup {
    int32_t scene_width = 0;     // 0: no scene
    int32_t scene_height = 0;
    uint32_t backdrop = 0;       // the scene's colour buffer is cleared to it
    bool builtins = false;       // the built-in routines registered ...
    bool reference = false;      // ... in their plain reference forms
};

class engine_fixture : public ::testing::Test {
protected:
    explicit engine_fixture(engine_setup setup = {}) : setup_(setup) {}

    void SetUp() override {
        old_dir_ = std::filesystem::current_path();
        char tmpl[] = "/tmp/plexo-unit-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
        plexo::engine_start();
        std::memset(plexo::vary, 0, PLEXO_VARY_SLOTS * 4);
        plexo::vary[PLEXO_VARY_OPACITY] = 256;
        if (setup_.builtins) {
            plexo::use_fast_routines(!setup_.reference);
            plexo::shader_table_clear();
            plexo::register_builtin_shaders();
        }
        if (setup_.scene_width > 0) {
            plexo::scene_create(setup_.scene_width, setup_.scene_height);
            plexo::the_scene->renderer->clear(setup_.backdrop);
        }
    }
    void TearDown() override {
        plexo::font_table_release();
        plexo::scene_destroy();
        plexo::shader_table_clear();
        plexo::use_fast_routines(true);
        plexo::engine_stop();
        std::error_code ec;
        if (!old_dir_.empty()) std::filesystem::current_path(old_dir_, ec);
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    // Writes a file in the test's directory (folders made as needed).
    void write(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    static uint32_t* frame() { return plexo::the_scene->renderer->current; }

    engine_setup setup_;
    std::filesystem::path dir_;
    std::filesystem::path old_dir_;
};

}  // namespace plexo_test
