/*
 * Starts the server as a child process over two pipes and plays the editor's side of the
 * conversation. The senders build JSON-RPC objects and pass them through one framing writer; the
 * readers take one frame at a time from a buffer that keeps whatever arrived beyond it. The
 * readers that wait for a certain message drop the others they meet, so a test must ask for
 * messages in the order the server sends them. Waiting for the exit closes the server's input
 * first, which ends the conversation.
 */
#include "lsp_client.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vibdesc_test {

LspClient::LspClient() {
    int toServer[2];
    int fromServer[2];
    // Close-on-exec keeps the parent's pipe ends out of the server. If the server held a copy of
    // the write end of its own input, closing in_ would never give it the end of input. The copies
    // that dup2 puts on 0 and 1 stay open.
    if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(fromServer, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        if (::dup2(toServer[0], 0) < 0 || ::dup2(fromServer[1], 1) < 0) _exit(127);
        const char* argv[] = {VIBDESC_PATH, "lsp", nullptr};
        ::execv(argv[0], const_cast<char**>(argv));
        _exit(127);
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    in_ = toServer[1];
    out_ = fromServer[0];
    // A server that is gone must fail the test, not kill it.
    ::signal(SIGPIPE, SIG_IGN);
}

LspClient::~LspClient() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    if (out_ >= 0) ::close(out_);
}

void LspClient::SendText(const std::string& body, bool raw) {
    const std::string frame =
            raw ? body : "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(in_, frame.data() + done, frame.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ADD_FAILURE() << "the server takes no more input";
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void LspClient::Request(long id, const std::string& method, const Json& params) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

void LspClient::Notify(const std::string& method, const Json& params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

// The buffer is searched before the clock is read, so a frame that came along with an earlier one
// is returned at once. With "Content-Length: 5" the number starts at offset 16, and the frame ends
// 4 + 5 bytes after headerEnd.
Json LspClient::Next(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const std::size_t headerEnd = buffer_.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            const std::size_t at = buffer_.find("Content-Length: ");
            EXPECT_EQ(at, 0u) << "a frame that does not begin with its length";
            const std::size_t length = std::stoul(buffer_.substr(16, headerEnd - 16));
            if (buffer_.size() >= headerEnd + 4 + length) {
                const std::string body = buffer_.substr(headerEnd + 4, length);
                buffer_.erase(0, headerEnd + 4 + length);
                const Json message = Json::parse(body, nullptr, false);
                EXPECT_FALSE(message.is_discarded()) << "not JSON: " << body;
                return message;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd ready{out_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return nullptr;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

// Each skipped message starts the time limit again, and diagnostics met on the way are lost to a
// later Diagnostics call. A request of the server's own may carry the same id; its method tells it
// apart.
Json LspClient::Response(long id, double seconds) {
    for (;;) {
        Json message = Next(seconds);
        if (message.is_null()) return message;
        if (message.contains("id") && message["id"] == id && !message.contains("method")) {
            return message;
        }
    }
}

Json LspClient::Diagnostics(double seconds) {
    for (;;) {
        Json message = Next(seconds);
        if (message.is_null()) return message;
        if (message.value("method", "") == "textDocument/publishDiagnostics") {
            return message["params"];
        }
    }
}

int LspClient::Wait() {
    if (in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // A later call returns -1, and the destructor no longer signals a pid that the system may have
    // given to another process.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LspClient::Initialize() {
    Request(1, "initialize",
            {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", Json::object()}});
    const Json response = Response(1);
    ASSERT_TRUE(response.contains("result")) << response;
    Notify("initialized");
}

std::string FileUri(const std::string& path) {
    return "file://" + path;
}

}  // namespace vibdesc_test
