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

}  // namespace plexo
