// A file's bytes as the tool reads them itself (lint, fmt and lsp read through here), while a
// signal without SA_RESTART fails each of its calls once with EINTR: each call is made again.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "core/read_file.h"
#include "interrupted_calls.h"
#include "support/temp_file.h"

namespace vibdesc {
namespace {

using vibdesc_test::InterruptCalls;
using vibdesc_test::Interrupted;
using vibdesc_test::NameOf;

const std::string kText = "<vibrators><v TYPE=\"A\" PLATFORM=\"p\"/></vibrators>\n";

TEST(ReadBytes, AFileIsOpenedAndReadAgainAfterEintr) {
    const kel_test::TempFile file(kText);
    const InterruptCalls interrupt({NameOf(file.path())});
    EXPECT_EQ(WhyUnreadable(file.path()), "");
    std::string text;
    std::string ioError;
    EXPECT_TRUE(ReadFileBytes(file.path(), text, ioError)) << ioError;
    EXPECT_EQ(text, kText);
    const Interrupted interrupted = interrupt.interrupted();
    EXPECT_EQ(interrupted.open, 2);
    EXPECT_GE(interrupted.read, 3);  // WhyUnreadable's look, and ReadFileBytes' data and end
}

// A socket's bytes are moved into a memory file that stands for standard input: the socket's
// reads and the memory file's writes and reads are each made again.
TEST(ReadBytes, ASocketOnStandardInputIsMovedAndReadAgainAfterEintr) {
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    ASSERT_EQ(::write(sockets[1], kText.data(), kText.size()), static_cast<ssize_t>(kText.size()));
    ::close(sockets[1]);
    const int standardInput = ::dup(STDIN_FILENO);
    ASSERT_GE(standardInput, 0);
    ASSERT_EQ(::dup2(sockets[0], STDIN_FILENO), STDIN_FILENO);
    std::string text;
    std::string ioError;
    bool read = false;
    Interrupted interrupted;
    {
        const InterruptCalls interrupt({NameOf(sockets[0]), "/memfd:stdin (deleted)"});
        read = ReadFileBytes("-", text, ioError);
        interrupted = interrupt.interrupted();
    }
    ::dup2(standardInput, STDIN_FILENO);
    ::close(standardInput);
    ::close(sockets[0]);
    EXPECT_TRUE(read) << ioError;
    EXPECT_EQ(text, kText);
    EXPECT_GE(interrupted.read, 4);  // the socket's data and end, the memory file's data and end
    EXPECT_GE(interrupted.write, 1);
}

}  // namespace
}  // namespace vibdesc
