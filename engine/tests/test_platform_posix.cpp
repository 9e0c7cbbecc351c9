// SPDX-License-Identifier: MIT
#include "test_platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace zor::testing {

// Answers the file tests' needs with direct POSIX calls: process numbers from the process tree,
// the temporary mark in an extended attribute, the other program's hold as a flock on a
// descriptor, and file times through stat and utimensat.
long CurrentProcessId() { return ::getpid(); }

long OtherRunningProcessId() { return ::getppid(); }

long EndedProcessId() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of output buffers the child copied from the
    // test program.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

void MarkAsOurTemporary(const std::string& path) {
    if (::setxattr(path.c_str(), "user.zor.temporary", "zor", 3, 0) != 0) throw std::runtime_error("setxattr " + path);
}

TOtherProgramHold::TOtherProgramHold(const std::string& path, bool exclusive) : Handle(::open(path.c_str(), O_RDONLY)) {
    // A flock belongs to its own open of the file, so it conflicts with locks taken through other
    // opens even within this process. LOCK_NB makes a conflict fail at once instead of blocking.
    if (Handle < 0 || ::flock(static_cast<int>(Handle), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        Release();
        throw std::runtime_error("cannot hold " + path);
    }
}

void TOtherProgramHold::Release() {
    if (Handle >= 0) ::close(static_cast<int>(Handle));
    Handle = -1;
}

std::int64_t LastWriteSeconds(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("stat " + path);
    return info.st_mtim.tv_sec;
}

void SetLastWriteSeconds(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat " + path);
}

void SetTimeZone(const char* zone) {
    if (zone != nullptr) {
        ::setenv("TZ", zone, 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace zor::testing
