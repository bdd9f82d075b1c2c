// The server's framing called directly, while a signal without SA_RESTART fails each of its reads
// and writes once with EINTR: each is made again, and no message is lost or cut.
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

TEST(LspFraming, ReadsAndWritesAreMadeAgainAfterEintr) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const std::string first = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
    const std::string second = R"({"jsonrpc":"2.0","method":"exit"})";
    const InterruptCalls interrupt({NameOf(ends[0])});
    EXPECT_TRUE(WriteFrame(ends[1], first));
    EXPECT_TRUE(WriteFrame(ends[1], second));
    ::close(ends[1]);
    FrameReader reader(ends[0]);
    std::string body;
    EXPECT_EQ(reader.Next(body), FrameResult::kMessage);
    EXPECT_EQ(body, first);
    EXPECT_EQ(reader.Next(body), FrameResult::kMessage);
    EXPECT_EQ(body, second);
    EXPECT_EQ(reader.Next(body), FrameResult::kEnd);
    ::close(ends[0]);
    const Interrupted interrupted = interrupt.interrupted();
    EXPECT_EQ(interrupted.write, 2);
    EXPECT_GE(interrupted.read, 2);  // the messages and the end
}

}  // namespace
}  // namespace vibdesc
