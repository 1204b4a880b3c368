// session.cpp
#include "host/session.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/hints.h"

namespace plexo {

namespace {

// As when the window is closed: the C streams flushed, then the at_quick_exit handlers,
// where an interpreter whose output is not the C streams flushes its own.
void end_process(int status) {
    std::fflush(nullptr);
    std::quick_exit(status);
}

void error_line(const std::string& line) {
    std::fprintf(stderr, "plexo: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

run_session::run_session(const options& o, end_fn end)
    : end_(std::move(end)), frame_limit_(o.frames.value_or(0)), record_file_(o.record_file),
      replay_file_(o.replay_file) {
    if (!o.capture_dir.empty()) capture_ = std::make_unique<frame_capture>(o.capture_dir, o.capture_every);
}

run_session::~run_session() {
    if (record_) std::fclose(record_);
}

run_session& the_session() {
    static run_session session(run_options(), end_process);
    return session;
}

void run_session::end(int status) {
    if (record_) std::fflush(record_);
    end_(status);
    std::abort();  // an end that returns would let the script go on past it
}

void run_session::load_replay() {
    if (!replaying() || replay_loaded_) return;
    replay_loaded_ = true;
    std::ifstream in(replay_file_, std::ios::binary);
    std::ostringstream text;
    if (in.is_open()) text << in.rdbuf();
    std::string reason;
    if (!in.is_open() || in.bad()) {
        error_line("PLEXO_REPLAY: cannot read " + replay_file_ + " (" + std::strerror(errno) + ")");
        end(1);
    } else if (!parse_recording(text.str(), replay_, reason)) {
        error_line("PLEXO_REPLAY: " + replay_file_ + ": " + reason);
        end(1);
    }
}

uint32_t run_session::starting_seed(uint32_t designed) {
    load_replay();
    const uint32_t seed = replay_.seed.value_or(designed);
    if (open_record()) std::fprintf(record_, "seed %u\n", seed);
    return seed;
}

// The recording's next call, which must be `method` at this frame; otherwise the script asks
// for something the recording does not hold, and the run ends.
const recorded_call& run_session::next(recorded_method method) {
    load_replay();
    if (replay_next_ == replay_.calls.size()) {
        hint_once("replay-end", "PLEXO_REPLAY: " + replay_file_ + " is used up at frame " +
                                    std::to_string(frame_) + "; the run ends");
        end(0);
    }
    const recorded_call& call = replay_.calls[replay_next_];
    if (call.method != method || call.frame != frame_) {
        error_line("PLEXO_REPLAY: " + replay_file_ + " line " + std::to_string(call.line) + " holds " +
                   recorded_method_name(call.method) + " at frame " + std::to_string(call.frame) +
                   ", but the script asked for " + recorded_method_name(method) + " at frame " +
                   std::to_string(frame_) + ": the script has changed since the recording");
        end(1);
    }
    ++replay_next_;
    return call;
}

// Opens the recording and writes its version line at the first use; false when there is none.
bool run_session::open_record() {
    if (record_) return true;
    if (record_file_.empty() || record_failed_) return false;
    record_ = std::fopen(record_file_.c_str(), "w");
    if (!record_) {
        error_line("PLEXO_RECORD: cannot write " + record_file_ + " (" + std::strerror(errno) +
                   "); the run goes on without recording");
        record_failed_ = true;
        return false;
    }
    std::fprintf(record_, "%.*s\n", static_cast<int>(recording_version_line.size()),
                 recording_version_line.data());
    return true;
}

void run_session::record(recorded_call call) {
    if (!open_record()) return;
    call.frame = frame_;
    std::fprintf(record_, "%s\n", format_recorded_call(call).c_str());
}

std::vector<tevent> run_session::events(const std::function<std::vector<tevent>()>& live) {
    recorded_call call;
    call.method = recorded_method::getevents;
    call.events = live();  // drained in a replay too, so that nothing piles up in the ring
    if (replaying()) call.events = next(call.method).events;
    std::vector<tevent> events = call.events;
    record(std::move(call));
    return events;
}

double run_session::time(const std::function<double()>& live) {
    recorded_call call;
    call.method = recorded_method::gettime;
    call.time = replaying() ? next(call.method).time : live();
    record(call);
    return call.time;
}

std::string run_session::clipboard(const std::function<std::string()>& live) {
    recorded_call call;
    call.method = recorded_method::getclipboard;
    call.text = replaying() ? next(call.method).text : live();
    std::string text = call.text;
    record(std::move(call));
    return text;
}

std::array<int32_t, 2> run_session::init_pair(std::array<int32_t, 2> live) {
    recorded_call call;
    call.method = recorded_method::init_plexo;
    if (replaying()) {
        const recorded_call& r = next(call.method);
        live = {r.pair[0], r.pair[1]};
    }
    call.pair[0] = live[0];
    call.pair[1] = live[1];
    record(call);
    return live;
}

void run_session::frame_presented(const uint32_t* pixels, int32_t width, int32_t height) {
    ++frame_;
    if (capture_) capture_->frame(frame_, pixels, width, height);
    if (record_) std::fflush(record_);
    if (frame_limit_ && frame_ >= frame_limit_) end(0);
}

}  // namespace plexo
