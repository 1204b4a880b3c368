// session.h
// The run as the run-time options shape it, at the frame loop: it counts the presented
// frames, captures them (PLEXO_CAPTURE), ends the run after the N-th (PLEXO_FRAMES), writes
// down what the script receives from outside the engine (PLEXO_RECORD) and answers those
// calls from a recording instead of the window, clock and clipboard (PLEXO_REPLAY).
// The frame-loop and utility methods of every interpreter binding go through it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/options.h"
#include "display/input.h"
#include "host/capture.h"
#include "host/recording.h"

namespace plexo {

class run_session {
public:
    // Ends the process with the status, output flushed; a test's replacement may throw.
    using end_fn = std::function<void(int status)>;
    run_session(const options& o, end_fn end);
    ~run_session();

    uint64_t frame() const { return frame_; }  // flipbuffer calls completed
    // The seed rnd starts from at module registration, given the one the design chose: a
    // replay takes the recording's, a recording writes it down.
    uint32_t starting_seed(uint32_t designed);
    bool replaying() const { return !replay_file_.empty(); }

    // What the script gets: the live answer, or the recording's next one. Both are
    // recorded under PLEXO_RECORD. `live` is not asked for a replayed time or clipboard.
    std::vector<tevent> events(const std::function<std::vector<tevent>()>& live);
    double time(const std::function<double()>& live);
    std::string clipboard(const std::function<std::string()>& live);
    std::array<int32_t, 2> init_pair(std::array<int32_t, 2> live);

    // flipbuffer, after the frame went to the display (pixels null without a scene).
    void frame_presented(const uint32_t* pixels, int32_t width, int32_t height);

private:
    void load_replay();
    bool open_record();
    const recorded_call& next(recorded_method method);
    void record(recorded_call call);
    void end(int status);

    end_fn end_;
    uint64_t frame_ = 0;
    uint64_t frame_limit_ = 0;  // 0: none
    std::unique_ptr<frame_capture> capture_;
    std::string record_file_;
    FILE* record_ = nullptr;
    bool record_failed_ = false;
    std::string replay_file_;
    bool replay_loaded_ = false;
    recording replay_;
    size_t replay_next_ = 0;
};

// The process's session, made from run_options() on first use.
run_session& the_session();

}  // namespace plexo
