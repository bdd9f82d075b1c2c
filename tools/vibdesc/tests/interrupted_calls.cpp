// The definitions below take the place of the C library's calls; its checked inline forms of them
// would clash with them here.
#undef _FORTIFY_SOURCE
#include "interrupted_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace vibdesc_test {
namespace {

// One state is shared by the calls defined below. Static storage is zeroed before any initializer
// runs, so `armed` is false and calls go straight through until an InterruptCalls is made.
struct State {
    bool armed = false;
    std::vector<std::string> names;
    bool madeSinceInterrupted = true;  // the next call on a named file fails
    Interrupted interrupted;
};
State gState;

template <typename Function>
Function Next(const char* name) {
    // RTLD_NEXT looks past this object in the search order; a plain call by name would come back
    // to the definition below and recurse.
    void* symbol = dlsym(RTLD_NEXT, name);
    Function function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

// Whether this call on the file `name` fails with EINTR; counted in `count` when it does.
bool Interrupts(const std::string& name, int& count) {
    if (std::find(gState.names.begin(), gState.names.end(), name) == gState.names.end())
        return false;
    // The flag starts true, so the first matching call flips it to false and fails, the second
    // flips it back and goes through, and the third fails again. All names and calls share it.
    gState.madeSinceInterrupted = !gState.madeSinceInterrupted;
    if (gState.madeSinceInterrupted) return false;
    ++count;
    errno = EINTR;
    return true;
}

}  // namespace

InterruptCalls::InterruptCalls(std::vector<std::string> names) {
    // Starting afresh clears the counts and the flag left by an earlier instance.
    gState = State{};
    gState.names = std::move(names);
    gState.armed = true;
}

InterruptCalls::~InterruptCalls() {
    gState.armed = false;
}

Interrupted InterruptCalls::interrupted() const {
    return gState.interrupted;
}

std::string NameOf(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char name[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned size. A
    // failure gives an empty name.
    const ssize_t size = ::readlink(link.c_str(), name, sizeof name);
    return size > 0 ? std::string(name, static_cast<size_t>(size)) : std::string();
}

std::string NameOf(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath fails for a file not yet created; the path then stays as the caller wrote it.
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace vibdesc_test

using vibdesc_test::gState;
using vibdesc_test::Interrupts;
using vibdesc_test::NameOf;
using vibdesc_test::Next;

extern "C" int open(const char* path, int flags, ...) {
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    // O_TMPFILE contains the bits of O_DIRECTORY, so all its bits are compared; otherwise opening
    // a directory would read a mode that was never passed.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (gState.armed && Interrupts(NameOf(path), gState.interrupted.open)) return -1;
    return next(path, flags, mode);
}

// The checked open that a build with _FORTIFY_SOURCE calls for open without a mode.
extern "C" int __open_2(const char* path, int flags) {
    static const auto next = Next<int (*)(const char*, int)>("__open_2");
    if (gState.armed && Interrupts(NameOf(path), gState.interrupted.open)) return -1;
    return next(path, flags);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    // Failing before the real read consumes nothing, so the repeated call gets the same bytes.
    if (gState.armed && Interrupts(NameOf(fd), gState.interrupted.read)) return -1;
    return next(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (gState.armed && Interrupts(NameOf(fd), gState.interrupted.write)) return -1;
    return next(fd, buffer, size);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    // Counted together with write.
    if (gState.armed && Interrupts(NameOf(fd), gState.interrupted.write)) return -1;
    return next(fd, buffer, size, offset);
}
