// The server's framing called directly: its reads while a signal without SA_RESTART fails each
// once with EINTR, and reads that end inside a header. (Its responses go through core's standard
// output.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "interrupted_calls.h"
#include "lsp/framing.h"

namespace vibdesc {
namespace {

using vibdesc_test::InterruptCalls;
using vibdesc_test::Interrupted;
using vibdesc_test::NameOf;

TEST(LspFraming, ReadsAreMadeAgainAfterEintr) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const std::string first = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
    const std::string second = R"({"jsonrpc":"2.0","method":"exit"})";
    const std::string frames = Frame(first) + Frame(second);
    ASSERT_EQ(::write(ends[1], frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
    ::close(ends[1]);
    const InterruptCalls interrupt({NameOf(ends[0])});
    FrameReader reader(ends[0]);
    std::string body;
    EXPECT_EQ(reader.Next(body), FrameResult::kMessage);
    EXPECT_EQ(body, first);
    EXPECT_EQ(reader.Next(body), FrameResult::kMessage);
    EXPECT_EQ(body, second);
    EXPECT_EQ(reader.Next(body), FrameResult::kEnd);
    ::close(ends[0]);
    const Interrupted interrupted = interrupt.interrupted();
    EXPECT_GE(interrupted.read, 2);  // the messages and the end
}

// More than a megabyte of messages, each write (and so each read) ending inside the next one's
// header, at each of its bytes in turn, so that the reader never holds nothing: what was read of
// a header stays when the megabyte already taken is let go.
TEST(LspFraming, HeadersThatArriveInPiecesAreReadWhole) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const auto body = [](int id) { return std::to_string(id) + std::string(40000, 'p'); };
    const std::size_t header = Frame(body(10)).size() - body(10).size();
    FrameReader reader(ends[0]);
    std::string pending = Frame(body(10));
    std::size_t sent = 0;
    for (int id = 10; sent < (std::size_t{3} << 19); ++id) {
        const std::string next = Frame(body(id + 1));
        // Not right after a whole line: the reader would have taken all it holds, and start
        // afresh.
        std::size_t cut = 1 + static_cast<std::size_t>(id) % (header - 1);
        if (next[cut - 1] == '\n') ++cut;
        const std::string piece = pending + next.substr(0, cut);
        ASSERT_EQ(::write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        sent += piece.size();
        pending = next.substr(cut);
        std::string read;
        ASSERT_EQ(reader.Next(read), FrameResult::kMessage) << "after " << sent << " bytes";
        ASSERT_EQ(read, body(id)) << "after " << sent << " bytes";
    }
    ::close(ends[1]);
    std::string read;
    EXPECT_EQ(reader.Next(read), FrameResult::kEnd);
    ::close(ends[0]);
}

}  // namespace
}  // namespace vibdesc
