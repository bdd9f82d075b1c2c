// vibdesc lsp: a language server on standard input and output, for editors.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "commands.h"
#include "core/arguments.h"
#include "core/config.h"
#include "core/standard_output.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace vibdesc {

int RunLsp(int argc, char** argv) {
    CLI::App app(
            "A language server (LSP 3.17, JSON-RPC with Content-Length framing on standard input "
            "and output) for description files: lint's diagnostics on every open and change, "
            "hover on element, attribute and slot names and on diagnostics, completion of "
            "attribute, section and slot names, quick fixes and suppression comments as code "
            "actions, and formatting through vibdesc fmt, each under the document's vibdesc.toml "
            "as lint and fmt take it (looked at again whenever the document is checked). Editors "
            "start it; it ends on 'exit'.",
            "vibdesc lsp");
    // Editors start servers with --stdio; it is the only transport.
    bool stdio = false;
    app.add_flag("--stdio", stdio, "talk on standard input and output (the default and only way)");
    ConfigChoice configChoice;
    AddConfigOptions(app, configChoice);
    app.footer(
            "Exit status:\n"
            "  0  'exit' after 'shutdown'\n"
            "  1  'exit' without 'shutdown', or the end of the input\n"
            "  2  wrong usage, or a response that could not be written (the editor went away)");
    if (const std::optional<int> status = ParseArguments(app, argc, argv)) return *status;

    // An editor that goes away closes our output: the write then fails, and the loop ends.
    Server server;
    server.configs = ConfigFinder(configChoice, LintConfigWords());
    FrameReader reader(STDIN_FILENO);
    std::string body;
    for (;;) {
        const FrameResult frame = reader.Next(body);
        if (frame == FrameResult::kEnd) return server.shutDown ? 0 : 1;
        std::vector<Json> out;
        if (frame == FrameResult::kTooLarge) {
            out.push_back(ErrorResponse(nullptr, kInvalidRequest, "the message is too large"));
        } else if (frame == FrameResult::kNoLength) {
            out.push_back(ErrorResponse(nullptr, kParseError, "a header without Content-Length"));
        } else if (frame == FrameResult::kBadLength) {
            out.push_back(
                    ErrorResponse(nullptr, kParseError, "a Content-Length that is no number"));
        } else if (frame == FrameResult::kSkipped) {
            out.push_back(ErrorResponse(nullptr, kParseError,
                                        "bytes that are no header, passed over up to the next "
                                        "Content-Length"));
        } else {
            out = Receive(server, std::move(body));
        }
        for (const Json& message : out) {
            // Invalid UTF-8 in a document must not stop the answer: it is escaped, not thrown.
            Print(Frame(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
        }
        // The editor waits for each answer; one that is lost ends the server.
        if (!FlushOutput()) return kWriteFailedStatus;
        if (server.exitStatus) return *server.exitStatus;
    }
}

}  // namespace vibdesc
