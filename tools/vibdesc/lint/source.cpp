#include "lint/source.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "core/read_file.h"
#include "core/xml_errors.h"

namespace vibdesc {
namespace {

// The parse is the library's own (kel::CreateDescriptionParserForText, kel::ParseDescription),
// so the tree holds the same nodes, blank text dropped in the same places; the tree builder's
// callbacks are only wrapped to watch the parser's progress.

// The parser reports where it stands only as it goes; these hooks, chained in front of libxml2's
// own tree builders, note each node's place as it is made. They run for the document's parser
// alone: entity contents are parsed by parsers of their own, in texts of their own.
struct Recorder {
    const xmlParserCtxt* ctxt;
    const std::string* text;
    bool converted;  // offsets then count in the text converted to UTF-8, not in the file
    std::unordered_map<const xmlNode*, NodeSpan>* spans;
    startElementNsSAX2Func startElement;
    endElementNsSAX2Func endElement;
    commentSAXFunc comment;
    processingInstructionSAXFunc processingInstruction;
};

thread_local const Recorder* gRecorder = nullptr;

// The parser's position in the file's bytes, when it is reading the file itself.
bool Position(void* ctx, std::size_t& offset) {
    const auto* ctxt = static_cast<const xmlParserCtxt*>(ctx);
    if (gRecorder->converted || ctxt != gRecorder->ctxt || ctxt->inputNr != 1 ||
        ctxt->input == nullptr) {
        return false;
    }
    offset = ctxt->input->consumed + static_cast<std::size_t>(ctxt->input->cur - ctxt->input->base);
    return offset <= gRecorder->text->size();
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return at <= text.size() && text.compare(at, n, prefix) == 0;
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
    gRecorder->startElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                            nbDefaulted, attributes);
    std::size_t offset = 0;
    const xmlNode* node = static_cast<const xmlParserCtxt*>(ctx)->node;
    if (node == nullptr || !xmlStrEqual(node->name, localname) || !Position(ctx, offset)) return;
    // The parser stands on the start tag's closing '>' or "/>". An attribute value cannot hold a
    // literal '<', so the last '<' before it opens this tag.
    const std::string& text = *gRecorder->text;
    const std::size_t open = text.rfind('<', offset);
    if (open == std::string::npos) return;
    std::string name = prefix != nullptr ? kel::AsChars(prefix) + std::string(":") : "";
    name += kel::AsChars(localname);
    if (!StartsWith(text, open + 1, name.c_str())) return;
    NodeSpan& span = (*gRecorder->spans)[node];
    span.begin = open;
    span.contentBegin = StartsWith(text, offset, "/>") ? offset + 2 : offset + 1;
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    std::size_t offset = 0;
    const xmlNode* node = static_cast<const xmlParserCtxt*>(ctx)->node;
    if (node != nullptr && Position(ctx, offset)) {
        const auto found = gRecorder->spans->find(node);
        if (found != gRecorder->spans->end()) found->second.end = offset;
    }
    gRecorder->endElement(ctx, localname, prefix, uri);
}

// The node that a comment or processing instruction has just been added as.
const xmlNode* LastAdded(void* ctx, xmlElementType type) {
    const auto* ctxt = static_cast<const xmlParserCtxt*>(ctx);
    if (ctxt->inSubset != 0) return nullptr;
    const xmlNode* last = ctxt->node != nullptr    ? ctxt->node->last
                          : ctxt->myDoc != nullptr ? ctxt->myDoc->last
                                                   : nullptr;
    return last != nullptr && last->type == type ? last : nullptr;
}

// `begin` tells where the markup that ends at the parser's position opens, or npos.
template <typename Begin>
void NoteMarkup(void* ctx, xmlElementType type, Begin begin) {
    std::size_t offset = 0;
    const xmlNode* node = LastAdded(ctx, type);
    if (node == nullptr || !Position(ctx, offset)) return;
    const std::size_t open = begin(offset);
    if (open == std::string::npos) return;
    NodeSpan& span = (*gRecorder->spans)[node];
    span.begin = open;
    span.end = offset;
}

// Where the processing instruction that ends at `end` (behind its "?>") opens. Its data may hold
// "<?", even "<?" and its own target, so the data is matched backwards from the end with its line
// ends as the parser reads them (CR LF and a CR alone each one LF), then the blanks that part it
// from the target, then the target. npos when the text does not match.
std::size_t PiBegin(const std::string& text, std::size_t end, const xmlChar* target,
                    const xmlChar* data) {
    if (end < 2 || text.compare(end - 2, 2, "?>") != 0) return std::string::npos;
    std::size_t p = end - 2;
    const std::string read = data != nullptr ? kel::AsChars(data) : "";
    for (std::size_t i = read.size(); i > 0; --i) {
        if (p == 0) return std::string::npos;
        const char c = read[i - 1];
        if (c == '\n' && text[p - 1] == '\n') {
            --p;
            if (p > 0 && text[p - 1] == '\r') --p;
        } else if (text[p - 1] == c || (c == '\n' && text[p - 1] == '\r')) {
            --p;
        } else {
            return std::string::npos;
        }
    }
    while (p > 0 && IsXmlSpace(text[p - 1])) --p;
    const std::string name = std::string("<?") + (target != nullptr ? kel::AsChars(target) : "");
    if (p < name.size() || text.compare(p - name.size(), name.size(), name) != 0) {
        return std::string::npos;
    }
    return p - name.size();
}

void OnComment(void* ctx, const xmlChar* value) {
    gRecorder->comment(ctx, value);
    // A comment cannot hold "--", so the last "<!--" before its end opens it.
    NoteMarkup(ctx, XML_COMMENT_NODE,
               [](std::size_t end) { return gRecorder->text->rfind("<!--", end); });
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    gRecorder->processingInstruction(ctx, target, data);
    NoteMarkup(ctx, XML_PI_NODE, [target, data](std::size_t end) {
        return PiBegin(*gRecorder->text, end, target, data);
    });
}

// Where libxml2's messages go while a file is parsed.
struct MessageSink {
    ParsedFile* file;
    const xmlParserCtxt* ctxt = nullptr;  // the document's parser, once there is one
    bool converted = false;               // the parser reads the file converted to UTF-8
};

// Whether libxml2 converts the file before it parses it: a UTF-16 or UTF-32 file (by its byte
// order mark or its first characters), or one that declares an encoding other than UTF-8. Its
// parser's offsets then count in the converted text, not in the file.
bool ConvertedOnInput(const std::string& text) {
    const auto starts = [&text](const char* bytes, std::size_t size) {
        return text.size() >= size && text.compare(0, size, bytes, size) == 0;
    };
    if (starts("\xFE\xFF", 2) || starts("\xFF\xFE", 2) || starts("\0\0\0<", 4) ||
        starts("<\0\0\0", 4) || starts("\0<\0?", 4) || starts("<\0?\0", 4)) {
        return true;
    }
    const std::size_t begin = starts("\xEF\xBB\xBF", 3) ? 3 : 0;
    if (text.compare(begin, 5, "<?xml") != 0) return false;
    const std::size_t close = text.find("?>", begin);
    const std::size_t at = text.find("encoding", begin);
    if (at == std::string::npos || at > close) return false;
    const std::size_t quote = text.find_first_of("\"'", at);
    if (quote == std::string::npos || quote > close) return false;
    const std::size_t end = text.find(text[quote], quote + 1);
    if (end == std::string::npos || end > close) return false;
    std::string name = text.substr(quote + 1, end - quote - 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name != "utf-8" && name != "utf8";
}

// The document's own input, the file. While an entity's text or the DTD's external subset is
// parsed, it stands just behind the reference that is being read.
const xmlParserInput* DocumentInput(const MessageSink& sink) {
    const xmlParserCtxt* ctxt = sink.ctxt;
    if (ctxt == nullptr || ctxt->inputNr < 1 || ctxt->inputTab == nullptr) return nullptr;
    return ctxt->inputTab[0];
}

// Where the document's input stands in the file's own bytes: libxml2's column counts characters,
// and counts them in the text after conversion to UTF-8.
bool DocumentOffset(const MessageSink& sink, std::size_t& offset) {
    const xmlParserInput* input = DocumentInput(sink);
    if (input == nullptr || input->base == nullptr || input->cur == nullptr) return false;
    // A converted input (UTF-16, Latin-1) has other offsets than the file.
    if (sink.converted) return false;
    offset = input->consumed + static_cast<std::size_t>(input->cur - input->base);
    return offset <= sink.file->text.size();
}

long LineCount(const ParsedFile& file) {
    return std::max(1L, static_cast<long>(file.lineStarts.size()));
}

void OnXmlMessage(void* context, XmlErrorArgument error) {
    if (error == nullptr || error->level == XML_ERR_NONE) return;
    const auto* sink = static_cast<const MessageSink*>(context);
    XmlMessage message;
    std::size_t offset = 0;
    const xmlParserInput* input = DocumentInput(*sink);
    if (DocumentOffset(*sink, offset)) {
        message.where = LocateOffset(*sink->file, offset);
    } else if (input != nullptr) {
        // Conversion keeps the line ends, so the document's own line count holds; the error's
        // line would be counted within an entity's text if it arose there.
        message.where.line = std::clamp<long>(input->line, 1, LineCount(*sink->file));
    } else {
        message.where.line = std::clamp<long>(error->line, 1, LineCount(*sink->file));
    }
    message.text = error->message != nullptr ? error->message : "unknown XML error";
    while (!message.text.empty() && (message.text.back() == '\n' || message.text.back() == ' ')) {
        message.text.pop_back();
    }
    sink->file->messages.push_back(std::move(message));
}

bool HasByteOrderMark(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

Location FromOffset(const ParsedFile& file, std::size_t offset) {
    return LocateOffset(file, offset);
}

NodeSpan SpanOf(const ParsedFile& file, const xmlNode* node) {
    const auto found = file.spans.find(node);
    return found != file.spans.end() ? found->second : NodeSpan();
}

bool IsTextLike(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// Where a node's first byte stands. Text nodes start where the node before them ends, or right
// behind their parent's start tag.
std::size_t BeginOf(const ParsedFile& file, const xmlNode* node) {
    if (!IsTextLike(node)) return SpanOf(file, node).begin;
    if (node->prev != nullptr) return SpanOf(file, node->prev).end;
    return node->parent != nullptr ? SpanOf(file, node->parent).contentBegin : NodeSpan::kUnknown;
}

// A node without a place of its own has libxml2's line, which never lies past the file's end.
Location Fallback(const ParsedFile& file, const xmlNode* node) {
    Location where;
    for (const xmlNode* n = node; n != nullptr; n = n->parent) {
        const long line = xmlGetLineNo(n);
        if (line > 0) {
            where.line = std::min(line, LineCount(file));
            break;
        }
    }
    return where;
}

// One attribute as written in a start tag.
struct WrittenAttribute {
    std::size_t name = NodeSpan::kUnknown;
    std::size_t value = NodeSpan::kUnknown;  // first byte behind the opening quote
    std::size_t valueLength = 0;
};

// Finds `attribute` in its element's start tag. The file is well-formed, so the tag is
// '<' name (S name S? '=' S? quoted-value)* S? ('>' | "/>").
bool FindWritten(const ParsedFile& file, const xmlNode* element, const xmlAttr* attribute,
                 WrittenAttribute& found) {
    if (attribute->type != XML_ATTRIBUTE_NODE) return false;  // a DTD default
    const NodeSpan span = SpanOf(file, element);
    if (span.begin == NodeSpan::kUnknown) return false;
    std::string wanted = attribute->ns != nullptr && attribute->ns->prefix != nullptr
                                 ? kel::AsChars(attribute->ns->prefix) + std::string(":")
                                 : "";
    wanted += kel::AsChars(attribute->name);
    const std::string& text = file.text;
    const std::size_t end = std::min(span.contentBegin, text.size());
    std::size_t p = span.begin + 1;
    while (p < end && !IsXmlSpace(text[p]) && text[p] != '>' && text[p] != '/') ++p;
    for (;;) {
        while (p < end && IsXmlSpace(text[p])) ++p;
        if (p >= end || text[p] == '>' || text[p] == '/') return false;
        const std::size_t name = p;
        while (p < end && !IsXmlSpace(text[p]) && text[p] != '=') ++p;
        const std::size_t nameEnd = p;
        while (p < end && text[p] != '"' && text[p] != '\'') ++p;
        if (p >= end) return false;
        const char quote = text[p];
        const std::size_t value = ++p;
        while (p < end && text[p] != quote) ++p;
        if (p >= end) return false;
        if (text.compare(name, nameEnd - name, wanted) == 0) {
            found.name = name;
            found.value = value;
            found.valueLength = p - value;
            return true;
        }
        ++p;
    }
}

}  // namespace

Location LocateOffset(const ParsedFile& file, std::size_t offset) {
    const auto next = std::upper_bound(file.lineStarts.begin(), file.lineStarts.end(), offset);
    const auto line = static_cast<std::size_t>(next - file.lineStarts.begin());  // >= 1
    std::size_t lineStart = file.lineStarts[line - 1];
    if (line == 1 && HasByteOrderMark(file.text) && offset >= 3) lineStart = 3;
    Location where;
    where.line = static_cast<long>(line);
    where.column = static_cast<long>(offset - lineStart + 1);
    where.offset = static_cast<long>(offset);
    long characters = 1;
    for (std::size_t i = lineStart; i < offset && i < file.text.size(); ++i) {
        if ((static_cast<unsigned char>(file.text[i]) & 0xC0) != 0x80) ++characters;
    }
    where.characterColumn = characters;
    return where;
}

bool ParseDescriptionFile(const std::string& path, ParsedFile& file, std::string& ioError) {
    file.name = DisplayName(path);
    MessageSink sink{&file};
    const ScopedXmlErrorHandler capture(&sink, OnXmlMessage);
    xmlInitParser();
    if (!ReadFileBytes(path, file.text, ioError)) return false;
    file.messages.clear();  // libxml2's notes on opening the file are no parse's
    file.lineStarts.push_back(0);
    for (std::size_t i = 0; i < file.text.size(); ++i) {
        if (file.text[i] == '\n') file.lineStarts.push_back(i + 1);
    }
    sink.converted = ConvertedOnInput(file.text);
    if (file.text.empty()) {
        // libxml2 makes no parser for no bytes; its parse of an empty file says this.
        file.messages.push_back(XmlMessage{true, Location(), "Document is empty"});
        return true;
    }
    if (file.text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        ioError = "larger than libxml2 reads from memory";
        return false;
    }

    kel::TextSource source(file.text.data(), file.text.size());
    const kel::XmlParserContext parser = kel::CreateDescriptionParserForText(source);
    if (!parser) {
        ioError = file.messages.empty() ? "libxml2 cannot parse it" : file.messages.back().text;
        return false;
    }
    xmlParserCtxt* ctxt = parser.get();
    sink.ctxt = ctxt;
    Recorder recorder{ctxt,
                      &file.text,
                      sink.converted,
                      &file.spans,
                      ctxt->sax->startElementNs,
                      ctxt->sax->endElementNs,
                      ctxt->sax->comment,
                      ctxt->sax->processingInstruction};
    if (recorder.startElement == nullptr || recorder.endElement == nullptr ||
        recorder.comment == nullptr || recorder.processingInstruction == nullptr) {
        ioError = "libxml2 has no tree builder";
        return false;
    }
    ctxt->sax->startElementNs = OnStartElement;
    ctxt->sax->endElementNs = OnEndElement;
    ctxt->sax->comment = OnComment;
    ctxt->sax->processingInstruction = OnProcessingInstruction;
    gRecorder = &recorder;
    file.doc = kel::ParseDescription(ctxt);
    gRecorder = nullptr;
    sink.ctxt = nullptr;  // freed before the capture ends
    if (!file.doc) file.spans.clear();
    return true;
}

std::size_t EndOf(const ParsedFile& file, const xmlNode* node) {
    return SpanOf(file, node).end;
}

Location Locate(const ParsedFile& file, const xmlNode* node) {
    const std::size_t begin = BeginOf(file, node);
    return begin != NodeSpan::kUnknown ? FromOffset(file, begin) : Fallback(file, node);
}

Location LocateAttribute(const ParsedFile& file, const xmlNode* element, const xmlAttr* attribute) {
    WrittenAttribute written;
    if (attribute == nullptr || !FindWritten(file, element, attribute, written)) {
        return Locate(file, element);
    }
    return FromOffset(file, written.name);
}

Location LocateInAttributeValue(const ParsedFile& file, const xmlNode* element,
                                const xmlAttr* attribute, std::size_t offset) {
    WrittenAttribute written;
    if (attribute == nullptr || !FindWritten(file, element, attribute, written)) {
        return Locate(file, element);
    }
    // A reference or a line end in the value shifts the parsed value against the text.
    const std::string& text = file.text;
    const bool literal = std::none_of(
            text.begin() + static_cast<std::ptrdiff_t>(written.value),
            text.begin() + static_cast<std::ptrdiff_t>(written.value + written.valueLength),
            [](char c) { return c == '&' || c == '\r'; });
    if (!literal || offset > written.valueLength) return FromOffset(file, written.name);
    return FromOffset(file, written.value + offset);
}

Location LocateInText(const ParsedFile& file, const xmlNode* node, std::size_t offset) {
    std::size_t start = NodeSpan::kUnknown;
    const char* content = nullptr;
    if (node->type == XML_ELEMENT_NODE) {
        const xmlNode* only = node->children;
        if (only == nullptr) {
            start = SpanOf(file, node).contentBegin;
            content = "";
        } else if (only->next == nullptr && only->type == XML_TEXT_NODE) {
            start = SpanOf(file, node).contentBegin;
            content = kel::AsChars(only->content);
        }
    } else if (node->type == XML_TEXT_NODE) {
        start = BeginOf(file, node);
        content = kel::AsChars(node->content);
    } else if (node->type == XML_COMMENT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        start = BeginOf(file, node);
        if (start != NodeSpan::kUnknown) start += node->type == XML_COMMENT_NODE ? 4 : 9;
        content = kel::AsChars(node->content);
    }
    // Only text written as it is read maps byte for byte: no references, no CR LF pairs.
    if (start == NodeSpan::kUnknown || content == nullptr) return Locate(file, node);
    const std::size_t length = std::strlen(content);
    if (offset > length || start > file.text.size() ||
        file.text.compare(start, length, content) != 0) {
        return Locate(file, node);
    }
    return FromOffset(file, start + offset);
}

}  // namespace vibdesc
