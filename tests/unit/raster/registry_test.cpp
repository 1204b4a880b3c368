// registry_test.cpp
// The shader table, getshader and setvary, and the external library "shader.dll" loaded
// from the working directory (the test library built from tests/fixtures/shaderlib).
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "core/error.h"
#include "core/hints.h"
#include "core/options.h"
#include "core/renderer.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

namespace fs = std::filesystem;

class registry : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        shader_table_clear();
    }
    void TearDown() override {
        shader_table_clear();
        use_fast_routines(true);
        engine_test::TearDown();
    }
};

TEST_F(registry, BuiltinsInTheirOrder) {
    EXPECT_EQ(getshader("shadernormal"), 0);  // an empty table answers 0 for every name
    EXPECT_EQ(getshader("shaderflat"), 0);
    register_builtin_shaders();
    ASSERT_EQ(shader_count(), 14);
    const char* names[] = {"shadernormal", "shaderlaut", "shaderrumput", "shaderreflect", "shaderfog",
                           "shaderfont", "shaderprewindow", "shader2dwindow", "shader2dmul", "shader2d",
                           "shader2dmulover", "shaderhutan", "shaderkristal", "shaderflat"};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(shader_at(i).name, names[i]);
        EXPECT_NE(shader_at(i).proc, nullptr);
        EXPECT_EQ(shader_at(i).proc, builtin_routines[i].fast);
    }
    struct {
        const char* name;
        int32_t index;
    } lookups[] = {{"SHADERNORMAL", 0}, {"ShaderNormal", 0}, {"shadernormal", 0}, {"shader2d", 9},
                   {"SHADER2D", 9},     {"shaderflat", 13}, {"shaderKristal", 12}, {"nosuch", 0},
                   {"", 0},             {"shader2d ", 0},   {"5", 0}};
    for (auto k : lookups) EXPECT_EQ(getshader(k.name), k.index) << k.name;
    EXPECT_EQ(shader_font_routine(), shader_at(5).routine());
    EXPECT_EQ(shader_2d_routine(), shader_at(9).routine());
    EXPECT_EQ(shader_2dwindow_routine(), shader_at(7).routine());
    EXPECT_EQ(shader_prewindow_routine(), shader_at(6).routine());
}

TEST_F(registry, LowerCasingIsAsciiOnly) {
    register_shader("Ab\xC4Z", nullptr);
    EXPECT_EQ(shader_at(0).name, "ab\xC4z");
    register_shader("x", nullptr);
    EXPECT_EQ(getshader("X"), 1);
    EXPECT_EQ(getshader("AB\xC4Z"), 0);
    EXPECT_EQ(getshader("ab\xE4z"), 0);  // no Latin-1 case folding: not found, 0
    register_shader("ab\xe4z", nullptr);
    EXPECT_EQ(getshader("ab\xE4z"), 2);
}

TEST_F(registry, ReferenceFormsOnRequest) {
    use_fast_routines(false);
    EXPECT_FALSE(fast_routines_in_use());
    register_builtin_shaders();
    for (int i = 0; i < 14; ++i) EXPECT_EQ(shader_at(i).proc, builtin_routines[i].reference);
    EXPECT_EQ(shader_font_routine(), span_routine{builtin("shaderfont").reference});
}

TEST_F(registry, SetvaryStoresAnyValue) {
    for (int32_t v : {0, 1, -1, INT32_MIN, INT32_MAX, 0x00FF00FF}) {
        setvary(11, v);
        EXPECT_EQ(vary[11], uint32_t(v));
    }
    setvary(0, 5);
    setvary(17, 0);
    EXPECT_EQ(vary[0], 5u);
    EXPECT_EQ(vary[17], 0u);
    for (int32_t s : {-1, 18, 1000}) {
        try {
            setvary(s, 1);
            ADD_FAILURE() << "slot " << s << " accepted";
        } catch (const script_error& e) {
            EXPECT_EQ(e.kind, error_kind::value_error);
            EXPECT_EQ(std::string(e.what()), "setvary: s must be in 0..17, got " + std::to_string(s));
        }
    }
}

// A name getshader does not know gets one hint line (off under PLEXO_QUIET=1); a known name,
// "shadernormal" at index 0 included, gets none.
TEST_F(registry, UnknownNamesAreHintedOnce) {
    reset_hints_for_test();
    testing::internal::CaptureStderr();
    EXPECT_EQ(getshader("shader2d"), 0);  // nothing registered yet
    EXPECT_EQ(getshader("shaderflat"), 0);
    register_builtin_shaders();
    EXPECT_EQ(getshader("ShaderNormal"), 0);
    EXPECT_EQ(getshader("shader2d"), 9);
    EXPECT_EQ(getshader("Shader2D_typo"), 0);
    EXPECT_EQ(getshader("shader2d_TYPO"), 0);  // the same name in another case: no second line
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "plexo: getshader: no routine is registered before init_plexo; \"shader2d\" and every other "
              "name give 0 until then\n"
              "plexo: getshader: no routine is named \"Shader2D_typo\"; 0 (\"shadernormal\") is returned\n");
    options quiet = run_options();
    const options saved = quiet;
    quiet.quiet = true;
    set_run_options_for_test(quiet);
    testing::internal::CaptureStderr();
    EXPECT_EQ(getshader("other typo"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    set_run_options_for_test(saved);
}

// A fresh working directory, left again at the end.
// The fixture's working directory is where "shader.dll" is looked for.
class in_temp_dir : public registry {
protected:
    void put_library(const std::string& as = "shader.dll") { fs::copy_file(PLEXO_TEST_SHADERLIB, dir_ / as); }
};

TEST_F(in_temp_dir, ExternalRoutinesFollowTheBuiltins) {
    put_library();
    register_builtin_shaders();
    const std::vector<std::string> names = {"ExFill", "shadernormal", "nosuch", "exinvert", "EXFILL"};
    load_shader_library(&names);
    ASSERT_EQ(shader_count(), 19);
    EXPECT_EQ(shader_at(14).name, "exfill");
    EXPECT_NE(shader_at(14).proc, nullptr);
    EXPECT_EQ(shader_at(15).name, "shadernormal");
    EXPECT_EQ(shader_at(15).proc, nullptr);  // the library exports no such routine
    EXPECT_EQ(shader_at(16).proc, nullptr);
    EXPECT_NE(shader_at(17).proc, nullptr);
    EXPECT_EQ(shader_at(18).proc, nullptr);  // looked up as given: "EXFILL" is not exported
    for (const char* n : {"exfill", "EXFILL", "ExFill"}) EXPECT_EQ(getshader(n), 14) << n;
    EXPECT_EQ(getshader("shadernormal"), 0);
    EXPECT_EQ(getshader("nosuch"), 16);

    // The external routines draw through the rasteriser with the same context.
    trender r(32, 16);
    vary[PLEXO_VARY_COLOR] = 0x00ABCDEF;
    const tvertex quad[4] = {{2 << 16, 2 << 4, {}}, {10 << 16, 2 << 4, {}}, {10 << 16, 5 << 4, {}}, {2 << 16, 5 << 4, {}}};
    r.draw(quad, 4, texture_designation(0), shader_at(14).proc);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(r.current[y * 32 + x], (x >= 2 && x < 10 && y >= 2 && y < 5) ? 0x00ABCDEFu : 0u) << x << "," << y;
    r.draw(quad, 4, texture_designation(0), shader_at(17).proc);
    EXPECT_EQ(r.current[3 * 32 + 4], 0x00543210u);
    EXPECT_EQ(vary[12], 8u);
    EXPECT_EQ(vary[13], float_bits(0.125f));
}

// Only the library's own function symbols become routines: its data, names a dependency
// exports, and names with a zero byte (which the C interface would read cut short) take
// their index without one, as a name the library lacks does.
TEST_F(in_temp_dir, OnlyTheLibrarysOwnFunctionsAreRoutines) {
    put_library();
    const std::vector<std::string> names = {"ExTable", "excounter", "printf", std::string("ExFill\0x", 8), "ExFill"};
    load_shader_library(&names);
    ASSERT_EQ(shader_count(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shader_at(i).proc, nullptr) << names[i];
    EXPECT_EQ(shader_at(3).name, std::string("exfill\0x", 8));
    EXPECT_NE(shader_at(4).proc, nullptr);
    EXPECT_EQ(getshader("extable"), 0);
    EXPECT_EQ(getshader("exfill"), 4);
}

// A named pipe (or a folder) under the library's name is not opened: nothing waits for a
// writer, and nothing is registered.
TEST_F(in_temp_dir, OnlyARegularFileIsLoaded) {
    const std::vector<std::string> names = {"ExFill"};
    ASSERT_EQ(mkfifo("shader.dll", 0600), 0);
    alarm(20);  // a loader that waits on the pipe ends the test instead of hanging it
    load_shader_library(&names);
    alarm(0);
    EXPECT_EQ(shader_count(), 0);
    fs::remove("shader.dll");
    fs::create_directory("shader.dll");
    load_shader_library(&names);
    EXPECT_EQ(shader_count(), 0);
}

TEST_F(in_temp_dir, LibraryFileNameInAnyCase) {
    put_library("Shader.DLL");
    const std::vector<std::string> names = {"exinvert"};
    load_shader_library(&names);
    ASSERT_EQ(shader_count(), 1);
    EXPECT_NE(shader_at(0).proc, nullptr);
}

TEST_F(in_temp_dir, NoLibraryNoNames) {
    const std::vector<std::string> names = {"ExFill"};
    load_shader_library(&names);
    EXPECT_EQ(shader_count(), 0);
    // A file that is not a library counts as none.
    std::ofstream("shader.dll") << "not an ELF file";
    load_shader_library(&names);
    EXPECT_EQ(shader_count(), 0);
}

TEST_F(in_temp_dir, NamesOmittedRegisterNothing) {
    put_library();
    load_shader_library(nullptr);
    EXPECT_EQ(shader_count(), 0);
    const std::vector<std::string> none;
    load_shader_library(&none);
    EXPECT_EQ(shader_count(), 0);
    // A second load registers the names again after the first ones.
    const std::vector<std::string> names = {"ExFill"};
    load_shader_library(&names);
    load_shader_library(&names);
    ASSERT_EQ(shader_count(), 2);
    EXPECT_EQ(shader_at(0).proc, shader_at(1).proc);
    EXPECT_EQ(getshader("exfill"), 0);
}

}  // namespace
}  // namespace raster_test
