/*
 * Writes the given content to a uniquely named file and unlinks that file on destruction; trouble
 * on the way is recorded as a test failure instead of being thrown.
 */
#include "support/temp_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kel_test {

TempFile::TempFile(std::string_view content) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr ? dir : "/tmp") + "/vibdesc-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0) {
        ADD_FAILURE() << "cannot create a temporary file: " << std::strerror(errno);
        return;
    }
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            ADD_FAILURE() << "cannot write " << pattern;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // Set after a failed write too, so the destructor still removes the partial file; it stays
    // empty only when mkstemp failed.
    path_ = pattern;
}

TempFile::~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace kel_test
