// engine_thread.h
// The engine is single-threaded by design. The thread that makes the first engine call
// (normally with init_plexo) owns it for the rest of the process; a method called from any
// other thread raises RuntimeError, except the rows marked any_thread, which touch no engine
// state. This is what lets the bindings release the interpreter lock while the engine
// sleeps, decodes or pumps the display: other threads run, but cannot enter the engine.
#pragma once

#include "host/method.h"

namespace plexo {

// Claims the engine for the calling thread when no thread has it; throws
// script_error(runtime_error) naming `m` when another thread has it. Rows marked
// any_thread pass on every thread and claim nothing.
void check_engine_thread(const method_def& m);

// Engine work a method left for later, to run on the engine's thread before the work of
// any call but those of the direct form `owner` (draw_sprite's queued sprites: its calls
// add to the same queue). A method sets it on every call that leaves work; the bindings call
// settle_pending after check_engine_thread.
struct pending_work {
    void (*run)() = nullptr;  // null: nothing waits
    direct_work owner = nullptr;
};
extern pending_work pending;

// Runs the pending work first unless `m` is its owner or touches no engine state.
inline void settle_pending(const method_def& m) {
    if (!pending.run || m.direct == pending.owner || m.any_thread) return;
    void (*const run)() = pending.run;
    pending.run = nullptr;
    run();
}

}  // namespace plexo
