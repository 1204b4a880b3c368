// hints.h
// Hint lines on standard error: help for a person (a file that was not found, a shader name
// that is unknown, a sound that stays silent) that changes nothing the script can observe.
// Each distinct hint is written once per process; PLEXO_QUIET=1 turns them all off.
#pragma once

#include <string>

namespace plexo {

// Writes "plexo: <line>" to standard error unless `key` was hinted before or hints are off.
// Returns whether the line was written.
bool hint_once(const std::string& key, const std::string& line);

// A name as a hint line shows it: in double quotes, cut after 200 bytes ("...") so that a
// name of megabytes does not become a line of megabytes.
std::string hint_name(const std::string& name);

// Tests only: forgets which hints were written.
void reset_hints_for_test();

}  // namespace plexo
