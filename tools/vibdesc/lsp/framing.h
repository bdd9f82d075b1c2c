// JSON-RPC messages over a byte stream with LSP's framing: "Content-Length: N" and other header
// lines, an empty line, then N bytes of JSON.
#ifndef VIBDESC_LSP_FRAMING_H
#define VIBDESC_LSP_FRAMING_H

#include <cstddef>
#include <string>

namespace vibdesc {

// The most that one message may hold; a longer one is read past and answered with an error.
inline constexpr std::size_t kMaxMessage = std::size_t{256} << 20;

enum class FrameResult {
    kMessage,    // `body` holds one message
    kTooLarge,   // its Content-Length exceeds kMaxMessage; its bytes were read past
    kNoLength,   // a header without Content-Length; the header was read past
    kBadLength,  // a Content-Length that is no number; the header was read past
    kSkipped,    // bytes that are no header; those up to the next Content-Length are passed over
    kEnd,        // the stream ended
};

// Reads frames from a file descriptor, buffered. After a frame it cannot read, it looks for the
// next "Content-Length:" wherever it stands: a body with no length, or one longer than its
// header said, runs straight into the next header, which would otherwise never be seen.
class FrameReader {
  public:
    explicit FrameReader(int fd) : fd_(fd) {}
    FrameResult Next(std::string& body);

  private:
    bool Fill();  // false at the end of the stream
    bool Seek();  // to the next "Content-Length:"; false at the end of the stream
    int fd_;
    std::string buffer_;
    std::size_t at_ = 0;
    bool lost_ = false;  // out of step: the next frame begins at the next "Content-Length:"
};

// One message with its header, as it is written.
std::string Frame(const std::string& body);

}  // namespace vibdesc

#endif  // VIBDESC_LSP_FRAMING_H
