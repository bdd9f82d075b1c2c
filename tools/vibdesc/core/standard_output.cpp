#include "core/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vibdesc {
namespace {

// The errno of the first failed write, 0 while every write went through.
int failure = 0;

bool Failed(int error) {
    if (failure == 0) failure = error != 0 ? error : EIO;
    return false;
}

}  // namespace

bool Print(std::string_view text) {
    if (failure != 0) return false;
    if (text.empty()) return true;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return Failed(errno);
    return true;
}

bool FlushOutput() {
    if (failure != 0) return false;
    errno = 0;
    if (std::fflush(stdout) != 0) return Failed(errno);
    return true;
}

bool OutputFailed() {
    return failure != 0;
}

int FinishOutput(const char* who, int status) {
    FlushOutput();
    // Anything that wrote past Print (a library's own stream) left its mark on the stream.
    if (failure == 0 && std::ferror(stdout) != 0) Failed(EIO);
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    // A standard output closed from the start (">&-") that nothing was written to loses nothing.
    if (!closed && errno != EBADF) Failed(errno);
    if (failure == 0) return status;
    if (failure != EPIPE) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", who,
                     std::strerror(failure));
    }
    return kWriteFailedStatus;
}

}  // namespace vibdesc
