// files.h
// Opening the files the engine reads and writes itself (images, fonts, cache copies). Reads
// never block and take regular files only, so a named pipe or a device named by a script
// cannot stall the program; writes replace a file whole or leave it as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace plexo {

enum class read_status { ok, missing, not_regular, too_large, failed };

// Reads the file at `path` (opened as given) whole into `bytes`: at most max_bytes, else
// too_large. Anything but a regular file is refused before a byte is read. `reason` says why
// when the result is not ok.
read_status read_regular_file(const std::string& path, uint64_t max_bytes, std::string& bytes,
                              std::string& reason);
// The same for the first max_bytes bytes of the file only: what follows is never read.
read_status read_regular_file_start(const std::string& path, uint64_t max_bytes, std::string& bytes,
                                    std::string& reason);

// Writes `path` through a temporary file of its own folder whose name is unique to this
// writer and which is created exclusively; `write` fills it (true on success, else a reason).
// The temporary is flushed and synced, then renamed over `path`, and the folder synced: after
// a crash or a power loss `path` holds the old file or the whole new one, and two writers of
// the same name at once never mix their bytes. On failure nothing but the temporary (removed
// again) was touched.
bool write_file_replacing(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                          std::string& reason);

}  // namespace plexo
