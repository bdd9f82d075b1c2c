// A small language client of the tests' own: `vibdesc lsp` in a child process, spoken to over two
// pipes, as an editor speaks to it.
#ifndef VIBDESC_LSP_TESTS_LSP_CLIENT_H
#define VIBDESC_LSP_TESTS_LSP_CLIENT_H

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <string>

namespace vibdesc_test {

using Json = nlohmann::json;

class LspClient {
  public:
    LspClient();
    ~LspClient();
    LspClient(const LspClient&) = delete;
    LspClient& operator=(const LspClient&) = delete;

    // Sends `body` framed with its Content-Length (or as it is, when `raw`).
    void SendText(const std::string& body, bool raw = false);
    void Send(const Json& message) { SendText(message.dump()); }
    void Request(long id, const std::string& method, const Json& params = Json::object());
    void Notify(const std::string& method, const Json& params = Json::object());

    // The next message, or null after `seconds` without one or at the end of the stream.
    Json Next(double seconds = 30);
    // Messages up to the response of `id`, which is returned; null when none comes.
    Json Response(long id, double seconds = 30);
    // The next diagnostics notification's params.
    Json Diagnostics(double seconds = 30);

    // Closes the server's input and waits for it: its exit status, or -1.
    int Wait();

    void Initialize();

  private:
    pid_t pid_ = -1;
    int in_ = -1;   // the server's standard input
    int out_ = -1;  // its standard output
    std::string buffer_;
};

std::string FileUri(const std::string& path);

}  // namespace vibdesc_test

#endif  // VIBDESC_LSP_TESTS_LSP_CLIENT_H
