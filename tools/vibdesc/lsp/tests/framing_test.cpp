// The server's framing called directly, while a signal without SA_RESTART fails each of its reads
// once with EINTR: each is made again, and no message is lost or cut. (Its responses go through
// core's standard output.)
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

}  // namespace
}  // namespace vibdesc
