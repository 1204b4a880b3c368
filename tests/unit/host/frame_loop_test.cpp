// frame_loop_test.cpp
// The frame-loop methods over the engine, without an interpreter: flipbuffer's dither word,
// frame counter and pacing, and getevents on an empty queue.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "core/scene.h"
#include "core/vary.h"
#include "display/display.h"
#include "host/engine_thread.h"
#include "host/methods.h"
#include "tests/unit/common/engine_fixture.h"

namespace {

// Arguments for methods that read none or only ints.
class int_args final : public plexo::method_args {
public:
    explicit int_args(std::vector<int32_t> v = {}) : v_(std::move(v)) {}
    int32_t integer(int i) override { return v_.at(static_cast<size_t>(i)); }
    float real(int) override { return 0; }
    bool given(int) override { return false; }
    std::string text(int) override { return {}; }
    bool is_list(int) override { return false; }
    plexo::number_list& numbers(int) override { throw std::logic_error("no lists here"); }
    std::vector<std::string> texts(int) override { return {}; }

private:
    std::vector<int32_t> v_;
};

// The engine fixture, with the display module and a pacer over the test's own clock.
class FrameLoop : public plexo_test::engine_fixture {
protected:
    void SetUp() override {
        engine_fixture::SetUp();
        plexo::display_module_start();
        plexo::flip_pacer() = plexo::frame_pacer([this] { return now; },
                                                 [this](int64_t ms) {
                                                     sleeps.push_back(ms);
                                                     now += static_cast<double>(ms);
                                                 });
    }
    void TearDown() override {
        plexo::display_module_stop();
        engine_fixture::TearDown();
    }
    double now = 1.0e7;
    std::vector<int64_t> sleeps;
};

TEST_F(FrameLoop, FlipbufferDithersCountsAndPaces) {
    int_args args({0});
    plexo::scn_resetframe();
    std::vector<uint32_t> dither;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plexo::w_flipbuffer(args).number, 1);
        dither.push_back(plexo::vary[PLEXO_VARY_DITHER]);
    }
    EXPECT_EQ(dither, (std::vector<uint32_t>{0x55555555u, 0xAAAAAAAAu, 0x55555555u, 0xAAAAAAAAu}));
    EXPECT_EQ(plexo::frame_counter, 4);
    EXPECT_EQ(sleeps, (std::vector<int64_t>{71, 77, 83}));  // the first frame waits for nothing

    plexo::frame_counter = 1;
    plexo::scn_resetframe();  // the next frame is even again
    plexo::w_flipbuffer(args);
    EXPECT_EQ(plexo::vary[PLEXO_VARY_DITHER], 0x55555555u);

    plexo::frame_counter = INT32_MAX;  // odd; the counter wraps
    plexo::w_flipbuffer(args);
    EXPECT_EQ(plexo::vary[PLEXO_VARY_DITHER], 0xAAAAAAAAu);
    EXPECT_EQ(plexo::frame_counter, INT32_MIN);
}

TEST_F(FrameLoop, GeteventsOnAnEmptyQueue) {
    int_args none;
    plexo::method_result r = plexo::w_getevents(none);
    EXPECT_EQ(r.type, plexo::method_result::kind::list);
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(plexo::flip_pacer().rate(), 15.0);  // no input: the rate is left alone
}

}  // namespace

namespace {

// The rows with a direct form: a format the bindings' direct parse reads (only "i", at most
// one "S", nothing optional), and the same outcome as the work on the same arguments.
TEST(MethodTable, DirectFormsMatchTheirWork) {
    int direct_rows = 0;
    for (const plexo::method_def& m : plexo::plexo_method_table()) {
        if (!m.direct) continue;
        SCOPED_TRACE(m.name);
        ++direct_rows;
        ASSERT_TRUE(m.format);
        int items = 0, texts = 0;
        for (const char* p = m.format; *p && *p != ':'; ++p, ++items) {
            EXPECT_TRUE(*p == 'i' || *p == 'S') << m.format;
            texts += *p == 'S';
        }
        EXPECT_LE(texts, 1);
        EXPECT_LE(items, plexo::max_arguments);
        // Before init_plexo both raise the same RuntimeError.
        std::vector<int32_t> zeros(static_cast<size_t>(items), 0);
        int_args a(zeros);
        plexo::direct_args d{};
        std::string work_error, direct_error;
        try {
            m.work(a);
        } catch (const plexo::script_error& e) {
            work_error = e.what();
        }
        try {
            m.direct(d);
        } catch (const plexo::script_error& e) {
            direct_error = e.what();
        }
        EXPECT_NE(work_error, "");
        EXPECT_EQ(work_error, direct_error);
    }
    EXPECT_EQ(direct_rows, 3);  // draw_sprite, draw_window, fnt_textout
}

}  // namespace

namespace {

int settled = 0;
void count_settle() { ++settled; }
int32_t owner_form(const plexo::direct_args&) { return 1; }
plexo::method_result no_work(plexo::method_args&) { return plexo::method_result::integer(1); }

// Work left pending runs once, before the first call that is neither its owner's nor one
// that touches no engine state.
TEST(PendingWork, SettlesBeforeAnyOtherMethod) {
    const plexo::method_def owner{"own", "", "i:", nullptr, no_work, false, owner_form};
    const plexo::method_def free_row{"free", "", "i:", nullptr, no_work, true};
    const plexo::method_def other{"other", "", "i:", nullptr, no_work};
    settled = 0;
    plexo::pending = {count_settle, owner_form};
    plexo::settle_pending(owner);
    plexo::settle_pending(free_row);
    EXPECT_EQ(settled, 0);
    plexo::settle_pending(other);
    EXPECT_EQ(settled, 1);
    plexo::settle_pending(other);
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(plexo::pending.run, nullptr);
}

}  // namespace
