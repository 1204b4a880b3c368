// paths_test.cpp
// The resolver: names as given first, then backslashes as "/" and each component matched
// ignoring letter case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
