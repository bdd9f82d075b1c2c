#include "support/fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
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
    path_ = pattern;
}

TempFile::~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

ParseResult ParseFile(const std::string& path) {
    TakeLogLines();
    ParseResult result;
    result.status = ParseSingleVibratorDesc(result.descs, path.c_str());
    result.lines = TakeLogLines();
    return result;
}

ParseResult ParseXml(std::string_view xml) {
    const TempFile file(xml);
    return ParseFile(file.path());
}

KelVibratorDesc ParseOne(std::string_view xml) {
    ParseResult result = ParseXml(xml);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.descs.size(), 1u) << xml;
    if (result.descs.size() != 1) return KelVibratorDesc();
    return std::move(result.descs.front());
}

std::string Root(std::string_view vibrators) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vibrators>\n" + std::string(vibrators) +
           "\n</vibrators>\n";
}

std::string DataPath(std::string_view name) {
    return std::string(KEL_TEST_DATA_DIR) + "/" + std::string(name);
}

std::vector<LogLine> WithoutProgress(std::vector<LogLine> lines) {
    if (!lines.empty() && lines.front().format == "%s parse:%s") lines.erase(lines.begin());
    return lines;
}

}  // namespace kel_test
