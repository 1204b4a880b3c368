// paths.h
// The one resolver for every file name that comes from a script or from the engine.
// The name exactly as given is tried first; when it does not exist, backslashes become "/"
// and each component is matched case-insensitively against its directory's entries.
#pragma once

#include <string>

namespace plexo {

// The path to open: the existing file the name denotes, or, when none exists, the name
// with backslashes turned into "/" (so that creating it puts it where a Windows script means).
std::string resolve_path(const std::string& name);
bool path_exists(const std::string& name);  // through resolve_path

}  // namespace plexo
