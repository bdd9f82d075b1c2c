// The language server's state and its answer to each message: pure, so that the tests can drive
// it message by message; lsp.cpp moves the messages over standard input and output.
#ifndef VIBDESC_LSP_SERVER_H
#define VIBDESC_LSP_SERVER_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "lint/settings.h"
#include "lsp/document.h"

namespace vibdesc {

struct Server {
    bool initialized = false;
    bool shutDown = false;
    std::optional<int> exitStatus;  // set by "exit": 0 after "shutdown", 1 otherwise
    std::map<std::string, Document> documents;
    // Each document's vibdesc.toml, looked at again whenever the document is checked.
    ConfigFinder configs{ConfigChoice(), LintConfigWords()};
};

// The messages to send for one received message (a JSON text): responses and notifications. The
// second form gives up the message, whose room then holds a document's text rather than a copy.
std::vector<Json> Receive(Server& server, const std::string& message);
std::vector<Json> Receive(Server& server, std::string&& message);

// The JSON-RPC error response to a message that could not be taken.
Json ErrorResponse(const Json& id, int code, const std::string& message);

// JSON-RPC's and LSP's error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;

}  // namespace vibdesc

#endif  // VIBDESC_LSP_SERVER_H
