// python_host.cpp
#include "python_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace host_test {

// The lambda runs once, on the first call, so later callers share that interpreter. A failed load
// is reported and then aborts, since start() would go through a null host.
plexo::interpreter_host& python() {
    static std::unique_ptr<plexo::interpreter_host> h = [] {
        plexo::interpreter_load r =
            plexo::load_cpython2({"libplexo-missing-2.7.so", plexo::default_interpreter_libraries[0]});
        EXPECT_TRUE(r.host) << r.failure;
        if (!r.host) std::abort();
        r.host->start("/usr/bin/plexo-test", {"first", "second"});
        return std::move(r.host);
    }();
    return *h;
}

void use_module(const std::string& name, const std::vector<plexo::method_def>& methods) {
    static std::set<std::string> registered;
    plexo::interpreter_host& h = python();
    // insert().second is false for a name already in the set, so a repeat call skips registration
    // and ignores its rows.
    if (registered.insert(name).second) {
        EXPECT_TRUE(h.register_module(name, methods)) << name;
    }
}

std::string run(const std::string& code) {
    auto failure = python().run_main(code);
    return failure ? failure->type_name + ": " + failure->message : "";
}

}  // namespace host_test
