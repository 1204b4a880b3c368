// engine_thread.cpp
#include "host/engine_thread.h"

#include <pthread.h>

#include <atomic>
#include <string>

#include "core/error.h"

namespace plexo {

namespace {
// Set once; every thread reads it, so it is atomic although claims happen under the
// interpreter lock.
std::atomic<bool> claimed{false};
pthread_t owner{};
}  // namespace

pending_work pending;

void check_engine_thread(const method_def& m) {
    if (m.any_thread) return;
    const pthread_t self = pthread_self();
    if (!claimed.load(std::memory_order_acquire)) {
        owner = self;
        claimed.store(true, std::memory_order_release);
        return;
    }
    if (!pthread_equal(owner, self))
        raise_error(error_kind::runtime_error,
                    std::string(m.name) +
                        ": called from another thread than the one that uses the engine (the "
                        "thread that first called into plexo, normally with init_plexo)");
}

}  // namespace plexo
