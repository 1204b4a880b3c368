// files.cpp
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <random>

namespace plexo {

namespace {

// Reads regular files into memory within a byte limit and writes files by way of a temporary that
// replaces the target. Both readers share one loop, and a flag decides whether a file over the
// limit is refused or cut. A write runs in a fixed order: create the temporary beside the target,
// let the callback fill it, flush, sync, close, rename, then sync the folder. The first step to
// fail sets the reason, and the later ones are skipped, apart from closing and removing the
// temporary.
std::string error_text(int e) { return std::strerror(e); }

struct fd_closer {
    int fd;
    // A failed open stores -1, which is skipped here, so an fd_closer can be built straight from
    // ::open and tested afterwards.
    ~fd_closer() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder part of a path ("." for a bare name), for the temporary and the folder sync.
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a.png" gives "/" because cutting at slash 0 would leave an empty path; "img/a.png" gives
    // "img".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "<folder>/.<file>.<pid>-<serial>-<random>.part": the pid tells writers of one machine
// apart, the serial the writes of one process, the random part writers that share a folder
// over a network. O_EXCL makes the name this writer's alone; a clash just tries another.
int create_temporary(const std::string& path, std::string& temporary, std::string& reason) {
    // Shared by all calls in the process; the atomic increment gives concurrent calls different
    // numbers.
    static std::atomic<uint32_t> serial{0};
    static std::mt19937_64 noise{std::random_device{}()};
    const std::string folder = folder_of(path);
    const size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[64];
        std::snprintf(tag, sizeof tag, "%ld-%u-%08llx", static_cast<long>(::getpid()), serial++,
                      static_cast<unsigned long long>(noise() & 0xFFFFFFFFu));
        temporary = folder + "/." + file + "." + tag + ".part";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        // Only a name clash is worth another attempt; an error such as a missing folder would come
        // back for every name.
        if (errno != EEXIST) {
            reason = "cannot create " + temporary + ": " + error_text(errno);
            return -1;
        }
    }
    reason = "cannot create a temporary file beside " + path;
    return -1;
}

void sync_folder(const std::string& folder) {
    fd_closer d{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) (void)::fsync(d.fd);  // best effort: some file systems refuse it
}

read_status read_file(const std::string& path, uint64_t max_bytes, bool whole, std::string& bytes,
                      std::string& reason) {
    bytes.clear();
    // O_NONBLOCK: opening a named pipe with no writer would otherwise wait for one.
    fd_closer f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        reason = error_text(errno);
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist and
        // counts as missing.
        return errno == ENOENT || errno == ENOTDIR ? read_status::missing : read_status::failed;
    }
    struct stat st{};
    // The check is made on the open descriptor, so it describes the very file that is read below,
    // even if the path is replaced meanwhile.
    if (::fstat(f.fd, &st) != 0) {
        reason = error_text(errno);
        return read_status::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        return read_status::not_regular;
    }
    // Refused before the buffer is sized; with whole false, a longer file is simply cut at
    // max_bytes.
    if (whole && uint64_t(st.st_size) > max_bytes) {
        reason = "file of " + std::to_string(st.st_size) + " bytes is larger than the " +
                 std::to_string(max_bytes) + " bytes any such file needs";
        return read_status::too_large;
    }
    // The size is a hint: read until the end, so that a file that changes while it is read
    // yields what was read, never more than max_bytes.
    bytes.resize(size_t(std::min<uint64_t>(uint64_t(st.st_size), max_bytes)));
    size_t got = 0;
    for (;;) {
        // The buffer is full, which does not yet mean the end of the file. With max_bytes 100, a
        // 10-byte file fills 10 bytes, the buffer grows to 100, the next read returns 0 and the
        // final resize trims back to 10.
        if (got == bytes.size()) {
            if (bytes.size() >= max_bytes) {
                if (!whole) break;
                // A file of exactly max_bytes is allowed, so one byte is read outside the buffer
                // to tell it from a longer one.
                char probe;
                const ssize_t extra = ::read(f.fd, &probe, 1);
                if (extra == 0) break;
                if (extra > 0) {
                    reason = "file grew past " + std::to_string(max_bytes) + " bytes while it was read";
                    bytes.clear();
                    return read_status::too_large;
                }
                if (errno == EINTR) continue;
                reason = error_text(errno);
                bytes.clear();
                return read_status::failed;
            }
            // Grows by at most 64 KiB and never past max_bytes; this also serves files whose
            // reported size is 0.
            bytes.resize(size_t(std::min<uint64_t>(max_bytes, bytes.size() + 65536)));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived; got is unchanged, so the same
            // read is repeated.
            if (errno == EINTR) continue;
            reason = error_text(errno);
            bytes.clear();
            return read_status::failed;
        }
        got += size_t(n);
    }
    bytes.resize(got);
    return read_status::ok;
}

}  // namespace

read_status read_regular_file(const std::string& path, uint64_t max_bytes, std::string& bytes,
                              std::string& reason) {
    return read_file(path, max_bytes, true, bytes, reason);
}

read_status read_regular_file_start(const std::string& path, uint64_t max_bytes, std::string& bytes,
                                    std::string& reason) {
    return read_file(path, max_bytes, false, bytes, reason);
}

bool write_file_replacing(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                          std::string& reason) {
    std::string temporary;
    const int fd = create_temporary(path, temporary, reason);
    if (fd < 0) return false;
    std::FILE* file = ::fdopen(fd, "wb");
    // Without a stream the descriptor still belongs to this function; once fdopen succeeds, fclose
    // releases it.
    if (!file) {
        reason = error_text(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    bool ok = write(file, reason);
    // Empties the stdio buffer into the kernel first, since fsync cannot see bytes still held in
    // the stream.
    if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
        reason = "cannot write " + temporary + ": " + error_text(errno);
        ok = false;
    }
    if (ok && ::fsync(::fileno(file)) != 0) {
        reason = "cannot sync " + temporary + ": " + error_text(errno);
        ok = false;
    }
    // fclose comes first in the condition so that it runs even after a failure; testing ok second
    // keeps the earlier reason.
    if (std::fclose(file) != 0 && ok) {
        reason = "cannot close " + temporary + ": " + error_text(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = "cannot rename " + temporary + ": " + error_text(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is an entry in the folder, so the folder is synced after it; a failure here does
    // not change the result.
    sync_folder(folder_of(path));
    return true;
}

}  // namespace plexo
