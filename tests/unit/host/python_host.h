// python_host.h
// The real CPython 2.7 for the host's unit tests: loaded and started once per test process
// (after a library that does not exist, so the library order is exercised too), with the
// test modules registered on it.
#pragma once

#include <string>
#include <vector>

#include "host/interpreter.h"
#include "host/method.h"

namespace host_test {

// The started interpreter; its sys.argv is ['/usr/bin/plexo-test', 'first', 'second'].
plexo::interpreter_host& python();

// Registers module `name` once per process; later calls with the same name do nothing.
// The rows must outlive the process (static storage).
void use_module(const std::string& name, const std::vector<plexo::method_def>& methods);

// Runs Python statements in __main__; the failure's class and message, or "" when they ran.
std::string run(const std::string& code);

}  // namespace host_test
