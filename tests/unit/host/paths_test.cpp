// paths_test.cpp
// The resolver: names as given first, then backslashes as "/" and each component matched
// ignoring letter case.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/error.h"
#include "core/paths.h"

namespace fs = std::filesystem;

namespace {

class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/plexo-paths-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        old_ = fs::current_path();
        fs::current_path(root_);
        for (const char* f : {"Data/Images/Sky.PNG", "Data/Images/sky.bmp", "Data/fonts/Big.fnt",
                              "MAIN.PY", "cases/a.txt", "cases/A.TXT", "back\\slash.py"})
            touch(f);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    static void touch(const fs::path& p) {
        if (p.has_parent_path()) fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    fs::path root_, old_;
};

TEST_F(Paths, WindowsNamesFindTheFile) {
    struct {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"Data/Images/Sky.PNG", "Data/Images/Sky.PNG"},      // exact: untouched
        {"data\\images\\SKY.png", "Data/Images/Sky.PNG"},    // backslashes and case
        {"DATA/IMAGES/SKY.BMP", "Data/Images/sky.bmp"},      // case only
        {"main.py", "MAIN.PY"},
        {".\\data\\.\\Fonts\\big.FNT", "./Data/./fonts/Big.fnt"},
        {"Data\\Images\\..\\fonts\\BIG.fnt", "Data/Images/../fonts/Big.fnt"},
        {"back\\slash.py", "back\\slash.py"},                // a real file of that name wins
        {"cases/A.txt", "cases/A.TXT"},                      // several match: the smallest name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plexo::resolve_path(c.name), c.resolved) << c.name;
        EXPECT_TRUE(plexo::path_exists(c.name)) << c.name;
    }
}

TEST_F(Paths, MissingNamesKeepTheirShapeWithSlashes) {
    struct {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"data\\images\\new.png", "Data/Images/new.png"},   // found folders, then the new name
        {"Cache\\Sky.jpg", "Cache/Sky.jpg"},                // nothing matches: as given, slashed
        {"nothere\\DATA\\x", "nothere/DATA/x"},             // no matching below a missing folder
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plexo::resolve_path(c.name), c.resolved) << c.name;
        EXPECT_FALSE(plexo::path_exists(c.name)) << c.name;
    }
}

TEST_F(Paths, AbsoluteNames) {
    std::string dir = root_.string();
    std::string upper = dir + "\\DATA\\images\\sky.png";
    EXPECT_EQ(plexo::resolve_path(upper), dir + "/Data/Images/Sky.PNG");
    EXPECT_EQ(plexo::resolve_path(dir + "/data/Images/SKY.PNG"), dir + "/Data/Images/Sky.PNG");
}

// Dots, doubled and trailing slashes keep their place; ".." steps out of the folder reached
// so far (as the system would), so matching goes on from there.
TEST_F(Paths, DotsAndSlashesKeepTheirShape) {
    struct {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"data\\.\\IMAGES\\sky.bmp", "Data/./Images/sky.bmp"},
        {"DATA//images/SKY.BMP", "Data//Images/sky.bmp"},
        {"data\\fonts\\..\\images\\SKY.BMP", "Data/fonts/../Images/sky.bmp"},
        {"data\\images\\", "Data/Images/"},
        {"main.py\\x", "MAIN.PY/x"},  // a file is no folder: nothing below it matches
    };
    for (const auto& c : cases) EXPECT_EQ(plexo::resolve_path(c.name), c.resolved) << c.name;
}

// Each step asks only about its own component relative to the folder reached so far, so the
// work grows with the name's length alone: a folder chain whose whole path is longer than
// the system's path limit still resolves component by component, and a name of twenty
// thousand components resolves in one pass.
TEST_F(Paths, EachComponentIsLookedUpInTheFolderReachedSoFar) {
    const std::string level(200, 'd');
    std::string chain;
    int fd = ::open(".", O_PATH | O_DIRECTORY);
    for (int i = 0; i < 30; ++i) {  // 30 x 201 bytes: past PATH_MAX (4096)
        const std::string name = level + std::to_string(i);
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY);
        ::close(fd);
        fd = next;
        chain += (chain.empty() ? "" : "/") + name;
    }
    ::close(fd);
    std::string upper = chain;
    for (char& c : upper) c = c == '/' ? '\\' : char(std::toupper(c));
    EXPECT_EQ(plexo::resolve_path(upper), chain);

    std::string many, want;
    for (int i = 0; i < 20000; ++i) {
        many += "DATA\\..\\";
        want += "Data/../";
    }
    EXPECT_EQ(plexo::resolve_path(many + "data\\images\\SKY.png"), want + "Data/Images/Sky.PNG");

    // Clean up the chain from its deepest folder (the path is too long for one call).
    std::function<void(int, int)> remove_from = [&](int at, int i) {
        const std::string name = level + std::to_string(i);
        if (i + 1 < 30) {
            const int sub = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY);
            remove_from(sub, i + 1);
            ::close(sub);
        }
        ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
    };
    remove_from(AT_FDCWD, 0);
}

// Names with a zero byte are refused where they enter the engine, before the system's
// file interface could cut them short.
TEST(FileNames, AZeroByteIsAValueError) {
    EXPECT_NO_THROW(plexo::check_file_name("tx_load", "fn", "a.bmp"));
    try {
        plexo::check_file_name("tx_load", "fn", std::string("a.bmp\0x", 7));
        ADD_FAILURE() << "accepted";
    } catch (const plexo::script_error& e) {
        EXPECT_EQ(e.kind, plexo::error_kind::value_error);
        EXPECT_EQ(std::string(e.what()), "tx_load: fn must not contain a zero byte");
    }
}

}  // namespace
