#include "lsp/framing.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vibdesc {
namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

bool FrameReader::Fill() {
    // What was taken goes, so that a long session does not keep every byte it was sent.
    if (at_ == buffer_.size() || at_ > (std::size_t{1} << 20)) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

FrameResult FrameReader::Next(std::string& body) {
    // The header: lines up to an empty one. A bare LF is taken for CR LF.
    bool haveLength = false;
    bool sawHeader = false;
    unsigned long long length = 0;
    for (;;) {
        std::size_t end = buffer_.find('\n', at_);
        while (end == std::string::npos) {
            if (!Fill()) return FrameResult::kEnd;
            end = buffer_.find('\n', at_);
        }
        std::string line = buffer_.substr(at_, end - at_);
        at_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            if (!sawHeader) continue;  // stray line ends between messages
            break;
        }
        sawHeader = true;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (!EqualsIgnoringCase(line.substr(0, colon), "content-length")) continue;
        const std::string value = line.substr(colon + 1);
        char* rest = nullptr;
        errno = 0;
        length = std::strtoull(value.c_str(), &rest, 10);
        haveLength = errno == 0 && rest != value.c_str() && value.find('-') == std::string::npos;
    }
    if (!haveLength) return FrameResult::kNoLength;
    const bool tooLarge = length > kMaxMessage;
    body.clear();
    unsigned long long left = length;
    while (left > 0) {
        if (at_ == buffer_.size() && !Fill()) return FrameResult::kEnd;
        const std::size_t take =
                static_cast<std::size_t>(std::min<unsigned long long>(left, buffer_.size() - at_));
        if (!tooLarge) body.append(buffer_, at_, take);
        at_ += take;
        left -= take;
    }
    return tooLarge ? FrameResult::kTooLarge : FrameResult::kMessage;
}

std::string Frame(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace vibdesc
