/*
 * Turns one received JSON text into the list of JSON messages to send back. Both forms of Receive
 * parse the text and hand the value to Answer, which checks its JSON-RPC shape and passes a
 * message with an id to Request and one without to Notify. Notify keeps server.documents in step
 * with the client and publishes diagnostics; Request looks documents up there and answers from
 * them. The two flags in Server order the session: apart from "exit", nothing is served before
 * "initialize" or after "shutdown". Handlers read parameters with throwing accessors and leave
 * malformed ones to the catch blocks in Answer.
 */
#include "lsp/server.h"

#include <new>

#include "fmt/format_file.h"
#include "lsp/message.h"
#include "lsp/queries.h"

namespace vibdesc {
namespace {

Json Response(const Json& id, Json result) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json Notification(const char* method, Json params) {
    // Key by key: an initializer list would copy the diagnostics of a whole document.
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["method"] = method;
    message["params"] = std::move(params);
    return message;
}

// What is promised here must agree with the code below: each provider has its branch in Request,
// and "change" 1 asks for the whole text with every change. Under "utf-16" a character beyond
// U+FFFF counts as two, so OffsetOf and PositionOf have to count columns the same way.
Json Capabilities() {
    return {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"<", " "}}}},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"documentFormattingProvider", true}};
}

Json Publish(const Document& document) {
    return Notification("textDocument/publishDiagnostics", DiagnosticsParams(document));
}

// The reference points into params, so it is good only as long as they are. A missing key or a uri
// that is not a string throws a Json exception, which Answer turns into kInvalidParams for a
// request.
const std::string& UriOf(const Json& params) {
    return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

// The document a request names; null when it is not open.
const Document* Find(const Server& server, const Json& params) {
    const auto found = server.documents.find(UriOf(params));
    return found != server.documents.end() ? &found->second : nullptr;
}

// A message's "text", moved out of it: the document's text is most of the message.
std::string TakeText(Json& object) {
    Json& text = object.at("text");
    if (!text.is_string()) return text.get<std::string>();  // throws as a copy would
    return std::move(text.get_ref<std::string&>());
}

// A change of full sync replaces the text; one with a range (which a client may send all the
// same) replaces that range.
std::string Apply(const Document& document, Json& change) {
    if (!change.contains("range")) return TakeText(change);
    const std::string& text = change.at("text").get_ref<const std::string&>();
    const Json& range = change.at("range");
    const std::size_t begin = OffsetOf(document, range.at("start"));
    // A reversed range becomes an empty one: with begin 10 and end 4, end is raised to 10 and the
    // text is inserted at 10. Without this, end - begin would wrap around to a huge count and
    // replace would take everything after begin.
    const std::size_t end = std::max(begin, OffsetOf(document, range.at("end")));
    std::string changed = document.parsed.text;
    changed.replace(begin, end - begin, text);
    return changed;
}

// The configuration of a document: that of its file, or for a document that is no file, that of
// the folder the server runs in.
ConfigLookup SettingsOf(Server& server, const Document& document) {
    return server.configs.For(PathOfUri(document.uri));
}

// The layout of the document's configuration.
LayoutStyle StyleOf(const Config& config) {
    return {static_cast<std::size_t>(config.indent.value),
            static_cast<std::size_t>(config.width.value)};
}

// textDocument/formatting's edits: the whole text replaced by fmt's layout, or none.
Json Edits(const Document& document, const Formatted& formatted) {
    Json edits = Json::array();
    // Text that is already laid out gives an empty array, so the client has nothing to apply.
    if (formatted.layout.text != document.parsed.text) {
        edits.push_back({{"range",
                          {{"start", {{"line", 0}, {"character", 0}}},
                           {"end", PositionOf(document, document.parsed.text.size())}}},
                         {"newText", formatted.layout.text}});
    }
    return edits;
}

// A notification's effect: the messages it makes.
void Notify(Server& server, const std::string& method, Json& params, std::vector<Json>& out) {
    // Handled ahead of the state check below, so the server can be ended at any point, even before
    // "initialize"; the status is then 1.
    if (method == "exit") {
        server.exitStatus = server.shutDown ? 0 : 1;
        return;
    }
    // A notification gets no reply, so one that comes at the wrong time is dropped silently.
    if (!server.initialized || server.shutDown) return;
    if (method == "textDocument/didOpen") {
        Json& item = params.at("textDocument");
        Document& document = server.documents[item.at("uri").get<std::string>()];
        // The uri must be set before the path and the settings are worked out, since SettingsOf
        // reads it from the document. Opening a uri that is already in the map fills the same
        // entry again.
        document.uri = item.at("uri").get<std::string>();
        const std::string path = PathOfUri(document.uri);
        document.name = path.empty() ? document.uri : path;
        document.version = item.value("version", 0L);
        Update(document, TakeText(item), SettingsOf(server, document));
        out.push_back(Publish(document));
    } else if (method == "textDocument/didChange") {
        const auto found = server.documents.find(UriOf(params));
        if (found == server.documents.end()) return;
        Document& document = found->second;
        const ConfigLookup settings = SettingsOf(server, document);
        // Each change is applied to the text the one before it left, so Update has to run inside
        // the loop: the next range is converted to offsets against the updated document.
        // Diagnostics go out once, after the last change.
        for (Json& change : params.at("contentChanges")) {
            Update(document, Apply(document, change), settings);
        }
        document.version = params.at("textDocument").value("version", document.version);
        out.push_back(Publish(document));
    } else if (method == "textDocument/didClose") {
        const auto found = server.documents.find(UriOf(params));
        if (found == server.documents.end()) return;
        // An empty list makes the client drop the diagnostics it still shows. The message takes
        // the uri from the map entry, so it is built before the entry is erased.
        out.push_back(Notification("textDocument/publishDiagnostics",
                                   {{"uri", found->first}, {"diagnostics", Json::array()}}));
        server.documents.erase(found);
    } else if (method == "workspace/didChangeWatchedFiles") {
        // A client that watches files may say that a vibdesc.toml changed: every open document
        // is checked again under its configuration as it is now.
        for (auto& [uri, document] : server.documents) {
            // A copy, so that the text given to Update is not part of the document Update is
            // changing.
            const std::string text = document.parsed.text;
            Update(document, text, SettingsOf(server, document));
            out.push_back(Publish(document));
        }
    }
    // Other notifications ($/cancelRequest, didSave, ...) need nothing from us.
}

Json Request(Server& server, const Json& id, const std::string& method, const Json& params) {
    if (method == "initialize") {
        if (server.initialized) return ErrorResponse(id, kInvalidRequest, "already initialized");
        server.initialized = true;
        return Response(id,
                        {{"capabilities", Capabilities()},
                         {"serverInfo", {{"name", "vibdesc"}, {"version", KEL_VIBDESC_VERSION}}}});
    }
    if (!server.initialized) {
        return ErrorResponse(id, kServerNotInitialized, "the server is not initialized yet");
    }
    if (server.shutDown) return ErrorResponse(id, kInvalidRequest, "the server is shut down");
    if (method == "shutdown") {
        server.shutDown = true;
        return Response(id, nullptr);
    }
    // The name is checked before the parameters are touched, so an unknown method is answered with
    // kMethodNotFound even when it carries no textDocument.
    const bool documentMethod =
            method == "textDocument/hover" || method == "textDocument/completion" ||
            method == "textDocument/codeAction" || method == "textDocument/formatting";
    if (!documentMethod) return ErrorResponse(id, kMethodNotFound, "no method " + method);
    const Document* document = Find(server, params);
    if (document == nullptr) return ErrorResponse(id, kInvalidParams, "the document is not open");
    if (method == "textDocument/hover") {
        return Response(id, Hover(*document, OffsetOf(*document, params.at("position"))));
    }
    if (method == "textDocument/completion") {
        return Response(id, Completion(*document, OffsetOf(*document, params.at("position"))));
    }
    if (method == "textDocument/codeAction") {
        const Json& range = params.at("range");
        return Response(id, CodeActions(*document, OffsetOf(*document, range.at("start")),
                                        OffsetOf(*document, range.at("end"))));
    }
    // Only formatting gets this far. It is refused with the first reason found, whether an
    // unreadable document, a faulty configuration or a failed layout, and no edits are sent in
    // those cases.
    if (!document->unreadable.empty()) {
        return ErrorResponse(id, kRequestFailed, "vibdesc fmt: " + document->unreadable);
    }
    const ConfigLookup settings = SettingsOf(server, *document);
    if (!settings.errors.empty()) {
        return ErrorResponse(id, kRequestFailed, "vibdesc fmt: " + settings.errors.front());
    }
    const Formatted formatted = FormatFile(document->parsed, StyleOf(settings.config));
    if (formatted.outcome != FmtOutcome::kFormatted) {
        return ErrorResponse(id, kRequestFailed, "vibdesc fmt: " + formatted.why);
    }
    return Response(id, Edits(*document, formatted));
}

}  // namespace

Json ErrorResponse(const Json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

namespace {

std::vector<Json> Answer(Server& server, MessageParse parse, Json& value) {
    std::vector<Json> out;
    if (parse == MessageParse::kTooDeep) {
        out.push_back(ErrorResponse(nullptr, kInvalidRequest, "the message nests too deeply"));
        return out;
    }
    if (parse == MessageParse::kNotJson) {
        out.push_back(ErrorResponse(nullptr, kParseError, "the message is not JSON"));
        return out;
    }
    // Read through a const reference, as operator[] on a non-const Json would insert a missing
    // key. The const form needs the key to exist, so contains is tested first each time.
    const Json& json = value;
    const bool hasId = json.is_object() && json.contains("id") &&
                       (json["id"].is_number_integer() || json["id"].is_string());
    // An id of 1.5 or null is present but not usable: hasId is false, and the message is refused
    // below with a null id instead of passing for a notification.
    const Json id = hasId ? json["id"] : Json(nullptr);
    if (!json.is_object() || !json.contains("method") || !json["method"].is_string() ||
        (json.contains("id") && !hasId)) {
        out.push_back(ErrorResponse(id, kInvalidRequest, "not a JSON-RPC request or notification"));
        return out;
    }
    const std::string method = json["method"].get<std::string>();
    Json noParams = Json::object();
    // Not const: a document's text is moved out of it.
    Json& params = json.contains("params") ? value["params"] : noParams;
    try {
        if (hasId) {
            out.push_back(Request(server, id, method, params));
        } else {
            Notify(server, method, params, out);
        }
    } catch (const Json::exception& error) {
        // A notification that fails is not answered, as JSON-RPC allows no reply to it.
        if (hasId) out.push_back(ErrorResponse(id, kInvalidParams, error.what()));
    } catch (const std::bad_alloc&) {
        out.clear();
        if (hasId) out.push_back(ErrorResponse(id, kInternalError, "out of memory"));
    }
    return out;
}

}  // namespace

// The parsed value lives here until Answer returns, because the handlers work on references into
// it and may move a document's text out of it.
std::vector<Json> Receive(Server& server, const std::string& message) {
    Json value;
    const MessageParse parse = ParseMessage(message, value);
    return Answer(server, parse, value);
}

std::vector<Json> Receive(Server& server, std::string&& message) {
    Json value;
    const MessageParse parse = ParseMessage(std::move(message), value);
    return Answer(server, parse, value);
}

}  // namespace vibdesc
