#include "lsp/framing.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace vibdesc {
namespace {

constexpr char kLengthField[] = "content-length:";

// Far longer than any header line that a client writes: a longer one is no header.
constexpr std::size_t kMaxHeaderLine = std::size_t{64} << 10;

bool EqualsIgnoringCase(const std::string& a, std::size_t at, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() < at || a.size() - at < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = a[at + i];
        const char x = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (x != b[i]) return false;
    }
    return true;
}

// "Name: value", the name a token as HTTP has it. The rest of a body that ran on into the next
// header ("}}Content-Length: 52") is none.
bool IsHeaderField(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = line[i];
        const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
        if (!token) return false;
    }
    return true;
}

// Decimal digits, with blanks around them: "12abc" or "-1" is no length.
bool ReadLength(const std::string& value, unsigned long long& length) {
    const std::size_t begin = value.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    const std::size_t end = value.find_last_not_of(" \t") + 1;
    length = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
        const unsigned digit = static_cast<unsigned>(value[i] - '0');
        if (length > (std::numeric_limits<unsigned long long>::max() - digit) / 10) return false;
        length = length * 10 + digit;
    }
    return true;
}

}  // namespace

bool FrameReader::Fill() {
    // What was taken goes, so that a long session does not keep every byte it was sent.
    if (at_ == buffer_.size() || at_ > (std::size_t{1} << 20)) {
        // This shifts the bytes, so an offset found before a Fill no longer holds; Next searches
        // again from at_.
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

bool FrameReader::Seek() {
    const std::size_t n = std::strlen(kLengthField);
    for (;;) {
        for (; at_ + n <= buffer_.size(); ++at_) {
            if (EqualsIgnoringCase(buffer_, at_, kLengthField)) return true;
        }
        if (!Fill()) return false;
    }
}

FrameResult FrameReader::Next(std::string& body) {
    if (lost_) {
        lost_ = false;
        if (!Seek()) return FrameResult::kEnd;
    }
    // The header: lines up to an empty one. A bare LF is taken for CR LF.
    bool haveLength = false;
    bool badLength = false;
    bool sawHeader = false;
    unsigned long long length = 0;
    for (;;) {
        std::size_t end = buffer_.find('\n', at_);
        while (end == std::string::npos && buffer_.size() - at_ <= kMaxHeaderLine) {
            if (!Fill()) return FrameResult::kEnd;
            end = buffer_.find('\n', at_);
        }
        std::string line = end != std::string::npos ? buffer_.substr(at_, end - at_) : "";
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (end == std::string::npos || (!line.empty() && !IsHeaderField(line))) {
            // Out of step with the frames: a header may begin inside this line, not at it.
            ++at_;
            lost_ = true;
            return FrameResult::kSkipped;
        }
        at_ = end + 1;
        if (line.empty()) {
            if (!sawHeader) continue;  // stray line ends between messages
            break;
        }
        sawHeader = true;
        if (!EqualsIgnoringCase(line, 0, kLengthField)) continue;
        haveLength = ReadLength(line.substr(std::strlen(kLengthField)), length);
        badLength = !haveLength;
    }
    if (!haveLength) {
        // The body, if there is one, is no header: the next frame begins past it.
        lost_ = true;
        return badLength ? FrameResult::kBadLength : FrameResult::kNoLength;
    }
    const bool tooLarge = length > kMaxMessage;
    body.clear();
    if (!tooLarge) {
        // The body's room taken at once: grown as it comes, a document's text would be copied
        // again and again into ever larger room. Room that cannot be had is grown as before.
        try {
            body.reserve(static_cast<std::size_t>(length));
        } catch (const std::bad_alloc&) {
        }
    }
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
