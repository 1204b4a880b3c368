// session_test.cpp
// The recording's text format (every kind of line written and read back, and the lines it
// refuses), and the session over it: a record -> replay round trip, the end of a used-up
// recording, a script that asks for what the recording does not hold next, PLEXO_FRAMES,
// and capture into a folder that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/recording.h"
#include "host/session.h"

namespace {

using plexo::recorded_call;
using plexo::recorded_method;

// Carries the exit status out of a session as an exception: the fixture's exit callback throws it,
// so a test can catch the end of a run and check how it ended.
struct ended {
    int status;
};

// The fields other than the method keep their defaults, so a test sets just what its kind of line
// carries.
recorded_call call_of(recorded_method m) {
    recorded_call c;
    c.method = m;
    return c;
}

TEST(Recording, EveryKindOfLineReadsBackAsWritten) {
    std::vector<recorded_call> calls;
    recorded_call c = call_of(recorded_method::init_plexo);
    c.pair[0] = -640, c.pair[1] = 480;
    calls.push_back(c);
    c = call_of(recorded_method::getevents);
    c.frame = 3;
    calls.push_back(c);  // the empty list
    // The same call is pushed again with three events, so calls[1] is the empty list and calls[2]
    // this one. The third event's values lie above the signed 32-bit range and are written as
    // negative numbers: 0xFFFFFFFF as -1, 0x80000000 as -2147483648.
    c.events = {{0x100, 27, 0x00010001}, {0x200, 319, 239}, {0xFFFFFFFFu, 0x80000000u, 7}};
    calls.push_back(c);
    // These values strain the number's text: many digits, a negative zero, a huge exponent and the
    // smallest positive double.
    for (double t : {3155889600.5, 4007384909.5679994, 0.1, -0.0, 1e300, 5e-324}) {
        c = call_of(recorded_method::gettime);
        c.frame = 12;
        c.time = t;
        calls.push_back(c);
    }
    std::string bytes;
    // Bytes 1 to 255, so newline, quote, backslash and the non-ASCII half go through the escapes.
    // Zero is left out because the parser refuses \x00.
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    for (const std::string& text : {std::string(), std::string("abc \"q\" \\ x"), bytes}) {
        c = call_of(recorded_method::getclipboard);
        // A frame number too large for 32 bits must survive the trip as well.
        c.frame = 99999999999ull;
        c.text = text;
        calls.push_back(c);
    }
    for (const recorded_call& w : calls) {
        const std::string line = plexo::format_recorded_call(w);
        // A recording holds one call per line, so a newline in the clipboard text has to be
        // escaped; a raw one would split the call in two.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        recorded_call r;
        std::string reason;
        ASSERT_TRUE(plexo::parse_recorded_call(line, r, reason)) << line << ": " << reason;
        EXPECT_EQ(r.frame, w.frame) << line;
        EXPECT_EQ(r.method, w.method) << line;
        EXPECT_EQ(r.pair[0], w.pair[0]);
        EXPECT_EQ(r.pair[1], w.pair[1]);
        ASSERT_EQ(r.events.size(), w.events.size()) << line;
        for (size_t i = 0; i < r.events.size(); ++i) {
            EXPECT_EQ(r.events[i].message, w.events[i].message);
            EXPECT_EQ(r.events[i].wparam, w.events[i].wparam);
            EXPECT_EQ(r.events[i].lparam, w.events[i].lparam);
        }
        // -0.0 == 0.0 holds, so the comparison of values below would not notice a lost sign.
        EXPECT_EQ(std::signbit(r.time), std::signbit(w.time));
        EXPECT_EQ(r.time, w.time) << line;  // bit for bit: the shortest text that reads back
        EXPECT_EQ(r.text, w.text) << line;
    }
    EXPECT_EQ(plexo::format_recorded_call(calls[2]), "3 getevents 256,27,65537 512,319,239 -1,-2147483648,7");
}

TEST(Recording, LinesThatAreNotCallsAreRefusedWithTheReason) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"", "frame number"},
        {"x getevents", "frame number"},
        {"-1 getevents", "frame number"},
        {"3 flipbuffer", "not a recorded method"},
        {"3 getevent", "not a recorded method"},
        {"3 init_plexo 1", "two whole numbers"},
        {"3 init_plexo 1 2 3", "two whole numbers"},
        {"3 getevents 256,27", "message,wparam,lparam"},
        {"3 getevents 256,27,1,2", "message,wparam,lparam"},
        {"3 getevents 256,27,99999999999", "message,wparam,lparam"},
        {"3 gettime", "one number"},
        {"3 gettime 12 13", "one number"},
        {"3 gettime nan", "one number"},
        {"3 getclipboard", "quoted text"},
        {"3 getclipboard abc", "double quotes"},
        {"3 getclipboard \"a\"b\"", "double quote inside"},
        {"3 getclipboard \"a\\\"", "lone backslash"},
        {"3 getclipboard \"\\x4\"", "two hex digits"},
        {"3 getclipboard \"\\x00\"", "two hex digits"},
        {"3 getclipboard \"\\q\"", "unknown escape"},
    };
    for (const auto& c : cases) {
        recorded_call r;
        std::string reason;
        EXPECT_FALSE(plexo::parse_recorded_call(c.line, r, reason)) << c.line;
        // Just a fragment of the reason is matched, so the wording around it may change without
        // touching the table.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.line << ": " << reason;
    }
}

TEST(Recording, AWholeFileNeedsItsVersionLineAndFramesInOrder) {
    plexo::recording rec;
    std::string reason;
    ASSERT_TRUE(plexo::parse_recording("plexo-recording 1\r\n# a note\nseed 4294967295\n\n0 gettime 1.5\r\n2 getevents\n",
                                       rec, reason))
        << reason;
    EXPECT_EQ(rec.seed, 4294967295u);
    const auto& calls = rec.calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].line, 5);
    EXPECT_EQ(calls[1].line, 6);
    EXPECT_EQ(calls[1].frame, 2u);

    // Besides bad version lines, the rows cover a broken call, a frame number that goes backwards,
    // a seed after the first call and a seed of 2^32. Line numbers in the reasons count from 1,
    // version line included.
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"", "empty"},
        {"plexo-recording 2\n0 gettime 1\n", "line 1 is \"plexo-recording 2\""},
        {"0 gettime 1\n", "not a recording this version"},
        {"plexo-recording 1\n0 gettime 1\n0 gettime x\n", "line 3: gettime needs one number"},
        {"plexo-recording 1\n5 gettime 1\n4 gettime 1\n", "line 3: frame 4 comes after frame 5"},
        {"plexo-recording 1\n0 gettime 1\nseed 5\n", "line 3: one \"seed N\" line"},
        {"plexo-recording 1\nseed 4294967296\n", "line 2: one \"seed N\" line"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(plexo::parse_recording(b.text, rec, reason)) << b.text;
        EXPECT_NE(reason.find(b.reason), std::string::npos) << b.text << ": " << reason;
    }
}

// Gives each test a folder of its own and sessions whose exit throws ended instead of stopping the
// process.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart; the remove_all after it clears what
        // an earlier run with the same id may have left.
        dir = std::filesystem::temp_directory_path() /
              ("plexo-session-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Only the folder itself gets its rights back, not what is in it. That is enough for the
        // read-only subfolder one test makes: it is empty, and deleting it needs write permission
        // on its parent.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::unique_ptr<plexo::run_session> session(const plexo::options& o) {
        // The callback must not return to the session, and throwing ensures that.
        return std::make_unique<plexo::run_session>(o, [](int status) { throw ended{status}; });
    }
    // A short frame loop as a script would run it: events, time, a clipboard read on frame
    // 1, two frames. Returns what the script received, one line each.
    std::vector<std::string> play(plexo::run_session& s, int frames, double clock) {
        std::vector<std::string> seen;
        auto pair = s.init_pair({0, 0});
        seen.push_back("pair " + std::to_string(pair[0]) + " " + std::to_string(pair[1]));
        const uint32_t pixels[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
        for (int f = 0; f < frames; ++f) {
            // The lambdas passed to the session are the live answers. When replaying, the session
            // answers from the recording instead, so what lands in seen shows which source was
            // used. The key code follows the frame: 65, 66, 67.
            for (const plexo::tevent& e : s.events([&] {
                     return std::vector<plexo::tevent>{{0x100, uint32_t(65 + f), 1}};
                 }))
                seen.push_back("event " + std::to_string(e.message) + " " + std::to_string(e.wparam));
            seen.push_back("time " + std::to_string(s.time([&] { return clock + f; })));
            if (f == 1) seen.push_back("clip " + s.clipboard([] { return std::string("live \xe9"); }));
            // Closes the frame: calls made after this belong to the next frame number, which is
            // why the clipboard read at f == 1 is recorded under frame 1.
            s.frame_presented(pixels, 2, 2);
        }
        return seen;
    }
    std::string file(const char* name) { return (dir / name).string(); }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
};

TEST_F(Session, AReplayAnswersWhatTheRecordingHoldsAndEndsWithStatusZeroWhenUsedUp) {
    plexo::options rec;
    rec.record_file = file("rec.txt");
    std::vector<std::string> live;
    {
        // The recording session lives in this block alone, so it is destroyed before its file is
        // read back and replayed.
        auto s = session(rec);
        EXPECT_EQ(s->starting_seed(777), 777u);
        live = play(*s, 3, 1000.0);
    }
    const std::string text = read(rec.record_file);
    EXPECT_EQ(text.substr(0, text.find('\n')), "plexo-recording 1");
    EXPECT_NE(text.find("\n1 getclipboard \"live \\xe9\"\n"), std::string::npos) << text;

    plexo::options rep;
    rep.replay_file = rec.record_file;
    auto s = session(rep);
    EXPECT_EQ(s->starting_seed(5), 777u) << "the replay starts rnd where the recording did";
    // Other live answers: the replay must not look at them.
    std::vector<std::string> replayed = play(*s, 3, 5000.0);
    // The live clock started at 1000 and this one at 5000, so equal lists mean the times came from
    // the recording.
    EXPECT_EQ(replayed, live);
    try {
        // Three frames have consumed every recorded call, so a fourth request for events finds
        // nothing left.
        s->events([] { return std::vector<plexo::tevent>{}; });
        FAIL() << "the used-up recording did not end the run";
    } catch (const ended& e) {
        EXPECT_EQ(e.status, 0);
    }
}

TEST_F(Session, AScriptThatAsksForWhatTheRecordingDoesNotHoldEndsWithStatusOne) {
    const char* recording =
        "plexo-recording 1\n"
        "0 init_plexo 0 0\n"
        "0 getevents 256,65,1\n"
        "0 gettime 1000\n"
        "1 getevents\n";
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // session opens it.
    std::ofstream(file("rec.txt")) << recording;
    plexo::options rep;
    rep.replay_file = file("rec.txt");
    const uint32_t pixel = 0;

    // Asks for gettime where the recording holds getevents.
    auto s = session(rep);
    // Consumes the init_plexo line, leaving getevents as the next call held.
    s->init_pair({0, 0});
    try {
        s->time([] { return 0.0; });
        FAIL();
    } catch (const ended& e) {
        EXPECT_EQ(e.status, 1);
    }
    // Asks for getevents a frame later than recorded (a flipbuffer more than before).
    s = session(rep);
    s->init_pair({0, 0});
    s->events([] { return std::vector<plexo::tevent>{}; });
    s->time([] { return 0.0; });
    s->frame_presented(&pixel, 1, 1);
    // The second frame moves the session to frame 2, while the next recorded getevents belongs to
    // frame 1. The method matches and the frame does not, which must be enough to end the run.
    s->frame_presented(&pixel, 1, 1);
    try {
        s->events([] { return std::vector<plexo::tevent>{}; });
        FAIL();
    } catch (const ended& e) {
        EXPECT_EQ(e.status, 1);
    }
    // A recording that is missing, or of another version.
    for (const char* text : {static_cast<const char*>(nullptr), "plexo-recording 9\n0 init_plexo 0 0\n"}) {
        // Removed first so that the null entry really runs without a file; the other entry then
        // writes its own.
        std::filesystem::remove(file("rec.txt"));
        if (text) std::ofstream(file("rec.txt")) << text;
        // Built outside the try, so the refusal is expected from the first call, not from the
        // constructor.
        s = session(rep);
        try {
            s->init_pair({0, 0});
            FAIL() << (text ? text : "missing");
        } catch (const ended& e) {
            EXPECT_EQ(e.status, 1);
        }
    }
}

TEST_F(Session, FramesEndTheRunAfterTheNthAndCaptureWritesEveryKth) {
    plexo::options o;
    o.frames = 6;
    o.capture_dir = file("made/on/demand");
    o.capture_every = 2;
    auto s = session(o);
    const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456};
    // A null scene still counts as a frame, otherwise the run would not end at the sixth call.
    // Frame 3 is not a multiple of 2, so no capture is due for it.
    for (int f = 1; f < 6; ++f) s->frame_presented(f == 3 ? nullptr : pixels, 3, 2);  // 3: no scene
    try {
        s->frame_presented(pixels, 3, 2);
        FAIL() << "the sixth frame did not end the run";
    } catch (const ended& e) {
        EXPECT_EQ(e.status, 0);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(o.capture_dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no fixed order. Frame 6 must be in the list, so its
    // picture is written before the run ends.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000002.png", "frame-000004.png", "frame-000006.png"}));
}

TEST_F(Session, CaptureIntoAFolderThatCannotBeWrittenStopsWithOneLine) {
    // A file where the folder should be (which stops root too), and a read-only folder.
    std::ofstream(file("a-file")) << "x";
    std::vector<std::string> folders = {file("a-file"), file("a-file/below")};
    // Root ignores permission bits and could write to the read-only folder, so that case runs for
    // ordinary users only.
    if (geteuid() != 0) {
        std::filesystem::create_directories(dir / "ro");
        std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_exec);
        folders.push_back(file("ro"));
    }
    const uint32_t pixel = 0;
    for (const std::string& folder : folders) {
        plexo::frame_capture c(folder, 1);
        testing::internal::CaptureStderr();
        // Three frames are offered, each due for capture, yet one message is expected: the first
        // failure stops the capture, and the later frames neither retry nor complain.
        for (int f = 1; f <= 3; ++f) c.frame(f, &pixel, 1, 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(c.stopped()) << folder;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The message names the full path of the first picture, so frame 1 is the one that failed.
        EXPECT_NE(err.find(folder + "/frame-000001.png"), std::string::npos) << err;
        EXPECT_NE(err.find("goes on without capture"), std::string::npos) << err;
    }
}

}  // namespace
