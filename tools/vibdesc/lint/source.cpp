#include "lint/source.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "core/read_file.h"
#include "core/xml_errors.h"

namespace vibdesc {
namespace {

// The parse is the library's own (kel::CreateDescriptionParserForText, kel::ParseDescription),
// so the tree holds the same nodes, blank text dropped in the same places; the tree builder's
// callbacks are only wrapped to watch the parser's progress.

// The text that the parser reads, in which positions are found: the file itself, or its
// conversion to UTF-8.
const std::string& ParsedText(const ParsedFile& file) {
    return file.converted ? file.convertedText : file.text;
}

// The offset in the file of an offset into ParsedText, and back. An offset inside a converted
// character stands for the character's first byte.
std::size_t ToFile(const ParsedFile& file, std::size_t parsed) {
    if (!file.converted) return parsed;
    return file.convertedFrom[std::min(parsed, file.convertedFrom.size() - 1)];
}

std::size_t ToParsed(const ParsedFile& file, std::size_t offset) {
    if (!file.converted) return offset;
    const auto at = std::lower_bound(file.convertedFrom.begin(), file.convertedFrom.end(), offset);
    return std::min(static_cast<std::size_t>(at - file.convertedFrom.begin()),
                    file.convertedText.size());
}

void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Converts UTF-16 as libxml2's own converter does; a lone surrogate ends it.
void ConvertUtf16(const std::string& text, bool bigEndian, ParsedFile& file) {
    const auto unit = [&text, bigEndian](std::size_t at) {
        const auto first = static_cast<unsigned char>(text[at]);
        const auto second = static_cast<unsigned char>(text[at + 1]);
        return static_cast<std::uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::size_t at = 0;
    while (at + 2 <= text.size()) {
        std::uint32_t c = unit(at);
        std::size_t size = 2;
        if (c >= 0xDC00 && c < 0xE000) break;
        if (c >= 0xD800 && c < 0xDC00) {
            if (at + 4 > text.size()) break;
            const std::uint32_t low = unit(at + 2);
            if (low < 0xDC00 || low >= 0xE000) break;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            size = 4;
        }
        const std::size_t before = file.convertedText.size();
        AppendUtf8(c, file.convertedText);
        file.convertedFrom.insert(file.convertedFrom.end(), file.convertedText.size() - before,
                                  static_cast<std::uint32_t>(at));
        at += size;
    }
    file.convertedFrom.push_back(static_cast<std::uint32_t>(at));
}

// Converts with iconv, which libxml2 uses for every encoding it has no converter of its own for,
// one character at a time so that each keeps its place: an output room that just takes the
// character's UTF-8 takes no more.
void ConvertWithIconv(const std::string& text, const char* encoding, ParsedFile& file) {
    std::size_t at = 0;
    const iconv_t converter = iconv_open("UTF-8", encoding);
    if (converter != reinterpret_cast<iconv_t>(-1)) {
        while (at < text.size()) {
            char out[16];
            bool moved = false;
            for (std::size_t room = 1; room <= sizeof out && !moved; ++room) {
                // iconv's signature takes the input as writable; it only reads it.
                char* in = const_cast<char*>(text.data() + at);
                std::size_t inLeft = text.size() - at;
                char* next = out;
                std::size_t outLeft = room;
                errno = 0;
                const std::size_t done = iconv(converter, &in, &inLeft, &next, &outLeft);
                const auto produced = static_cast<std::size_t>(next - out);
                const std::size_t consumed = text.size() - at - inLeft;
                if (produced > 0 || consumed > 0) {
                    file.convertedText.append(out, produced);
                    file.convertedFrom.insert(file.convertedFrom.end(), produced,
                                              static_cast<std::uint32_t>(at));
                    at += consumed;
                    moved = true;
                } else if (done != static_cast<std::size_t>(-1) || errno != E2BIG) {
                    break;
                }
            }
            if (!moved) break;  // an invalid or cut sequence, where libxml2 stops too
        }
        iconv_close(converter);
    }
    file.convertedFrom.push_back(static_cast<std::uint32_t>(at));
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the byte at `at` ends a line: LF, or a CR that no LF follows. XML reads a lone CR as a
// line end, as editors and the language server do; counted by LF alone, a file with CR line ends
// would be one line.
bool EndsLine(const std::string& text, std::size_t at) {
    return text[at] == '\n' ||
           (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return at <= text.size() && text.compare(at, n, prefix) == 0;
}

// Converts the file as the parser's encoder `encoding` does, and finds its lines anew: in UTF-16
// a line end is no byte of its own.
void Convert(ParsedFile& file, const char* encoding) {
    file.converted = true;
    file.convertedText.clear();
    file.convertedFrom.clear();
    std::string name = encoding;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string& text = file.text;
    const bool bigEndianMark = StartsWith(text, 0, "\xFE\xFF");
    if (name == "UTF-16LE" || name == "UTF-16BE" || name == "UTF-16") {
        // libxml2's "UTF-16" reads little-endian unless the byte order mark says otherwise.
        ConvertUtf16(text, name == "UTF-16BE" || (name == "UTF-16" && bigEndianMark), file);
    } else if (name == "ISO-8859-1") {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::size_t before = file.convertedText.size();
            AppendUtf8(static_cast<unsigned char>(text[i]), file.convertedText);
            file.convertedFrom.insert(file.convertedFrom.end(), file.convertedText.size() - before,
                                      static_cast<std::uint32_t>(i));
        }
        file.convertedFrom.push_back(static_cast<std::uint32_t>(text.size()));
    } else {
        ConvertWithIconv(text, encoding, file);
    }
    // The parser skips a byte order mark, and a column counts from behind it.
    if (StartsWith(file.convertedText, 0, "\xEF\xBB\xBF")) {
        file.convertedText.erase(0, 3);
        file.convertedFrom.erase(file.convertedFrom.begin(), file.convertedFrom.begin() + 3);
    }
    file.lineStarts.assign(1, 0);
    for (std::size_t i = 0; i < file.convertedText.size(); ++i) {
        if (EndsLine(file.convertedText, i)) file.lineStarts.push_back(file.convertedFrom[i + 1]);
    }
}

// One parse: the file, its parser, and how the parser's offsets meet the file. Both libxml2's
// messages and the tree builder's hooks below are told where the parser stands.
struct Parse {
    ParsedFile* file;
    const xmlParserCtxt* ctxt = nullptr;  // the document's parser, once there is one
    // In a converted file, libxml2 may count its offsets from where it switched to the file's
    // encoding (2.9 does), or count the byte order mark's bytes (2.15 does): what to add to them
    // for offsets into ParsedText.
    enum class Shift { kNotYet, kKnown, kLost } shiftState = Shift::kNotYet;
    std::ptrdiff_t shift = 0;
    startElementNsSAX2Func startElement = nullptr;
    endElementNsSAX2Func endElement = nullptr;
    commentSAXFunc comment = nullptr;
    processingInstructionSAXFunc processingInstruction = nullptr;
};

// The encoding that libxml2 converts the input from, or null while it reads the file's own bytes.
// libxml2 2.14 deprecates the input's buffer, and offers no other way to the encoder it uses (a
// byte order mark or the first bytes may choose another than the declared one).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
const char* EncoderName(const xmlParserInput* input) {
    if (input->buf == nullptr || input->buf->encoder == nullptr) return nullptr;
    return input->buf->encoder->name != nullptr ? input->buf->encoder->name : "";
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Finds the shift once: the one value, from a byte order mark's length back to the XML
// declaration's (where the switch comes), at which the converted text holds the parser's whole
// buffer.
void FindShift(Parse& parse, const xmlParserInput* input) {
    if (input->end == nullptr || input->end <= input->base) return;  // nothing to match yet
    const std::string& text = parse.file->convertedText;
    const auto* buffer = reinterpret_cast<const char*>(input->base);
    const auto size = static_cast<std::size_t>(input->end - input->base);
    const std::size_t declarationEnd = text.find('>');
    const auto bound = static_cast<std::ptrdiff_t>(
            declarationEnd == std::string::npos ? 0 : declarationEnd + 1);
    const auto consumed = static_cast<std::ptrdiff_t>(input->consumed);
    std::size_t matches = 0;
    for (std::ptrdiff_t shift = -4; shift <= bound; ++shift) {
        if (consumed + shift < 0) continue;
        const auto at = static_cast<std::size_t>(consumed + shift);
        if (at > text.size() || text.size() - at < size) break;
        if (text.compare(at, size, buffer, size) == 0) {
            ++matches;
            parse.shift = shift;
        }
    }
    parse.shiftState = matches == 1 ? Parse::Shift::kKnown : Parse::Shift::kLost;
}

// Where `input`, the document's own, stands in ParsedText: the parser's offset, checked against
// the text, since a converted file is matched with libxml2's conversion only by its bytes. Only a
// tree builder's hook may read the parser's buffer (`inHook`): a message may come while libxml2
// grows the buffer, its old bytes freed, and then the offset of a converted file is taken as the
// hooks found it to count.
bool ParsedOffset(Parse& parse, const xmlParserInput* input, bool inHook, std::size_t& offset) {
    if (input == nullptr || input->base == nullptr || input->cur == nullptr) return false;
    ParsedFile& file = *parse.file;
    const std::size_t at = input->consumed + static_cast<std::size_t>(input->cur - input->base);
    const char* encoding = EncoderName(input);
    if (encoding == nullptr) {
        offset = at;
        return !file.converted && at <= file.text.size();
    }
    if (!file.converted) Convert(file, encoding);
    if (inHook && parse.shiftState == Parse::Shift::kNotYet) FindShift(parse, input);
    if (parse.shiftState != Parse::Shift::kKnown) return false;
    const std::string& text = file.convertedText;
    if (static_cast<std::ptrdiff_t>(at) + parse.shift < 0) return false;
    offset = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + parse.shift);
    if (offset > text.size()) return false;
    if (!inHook) return true;
    const std::size_t ahead = std::min(
            {std::size_t{8}, text.size() - offset,
             static_cast<std::size_t>(std::max<std::ptrdiff_t>(input->end - input->cur, 0))});
    return text.compare(offset, ahead, reinterpret_cast<const char*>(input->cur), ahead) == 0;
}

// The hooks, chained in front of libxml2's own tree builders, note each node's place as it is
// made. They run for the document's parser alone: entity contents are parsed by parsers of their
// own, in texts of their own.
thread_local Parse* gParse = nullptr;

// Where the parser stands in ParsedText, when it is reading the file itself.
bool Position(void* ctx, std::size_t& offset) {
    const auto* ctxt = static_cast<const xmlParserCtxt*>(ctx);
    if (ctxt != gParse->ctxt || ctxt->inputNr != 1) return false;
    return ParsedOffset(*gParse, ctxt->input, true, offset);
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
    gParse->startElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                         nbDefaulted, attributes);
    std::size_t offset = 0;
    const xmlNode* node = static_cast<const xmlParserCtxt*>(ctx)->node;
    if (node == nullptr || !xmlStrEqual(node->name, localname) || !Position(ctx, offset)) return;
    // The parser stands on the start tag's closing '>' or "/>". An attribute value cannot hold a
    // literal '<', so the last '<' before it opens this tag.
    const ParsedFile& file = *gParse->file;
    const std::string& text = ParsedText(file);
    const std::size_t open = text.rfind('<', offset);
    if (open == std::string::npos) return;
    std::string name = prefix != nullptr ? kel::AsChars(prefix) + std::string(":") : "";
    name += kel::AsChars(localname);
    if (!StartsWith(text, open + 1, name.c_str())) return;
    NodeSpan& span = gParse->file->spans[node];
    span.begin = ToFile(file, open);
    span.contentBegin = ToFile(file, StartsWith(text, offset, "/>") ? offset + 2 : offset + 1);
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    std::size_t offset = 0;
    const xmlNode* node = static_cast<const xmlParserCtxt*>(ctx)->node;
    if (node != nullptr && Position(ctx, offset)) {
        const auto found = gParse->file->spans.find(node);
        if (found != gParse->file->spans.end()) found->second.end = ToFile(*gParse->file, offset);
    }
    gParse->endElement(ctx, localname, prefix, uri);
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
    const ParsedFile& file = *gParse->file;
    const std::size_t open = begin(offset);
    if (open == std::string::npos) return;
    NodeSpan& span = gParse->file->spans[node];
    span.begin = ToFile(file, open);
    span.end = ToFile(file, offset);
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
    gParse->comment(ctx, value);
    // A comment cannot hold "--", so the last "<!--" before its end opens it.
    NoteMarkup(ctx, XML_COMMENT_NODE,
               [](std::size_t end) { return ParsedText(*gParse->file).rfind("<!--", end); });
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    gParse->processingInstruction(ctx, target, data);
    NoteMarkup(ctx, XML_PI_NODE, [target, data](std::size_t end) {
        return PiBegin(ParsedText(*gParse->file), end, target, data);
    });
}

// The document's own input, the file. While an entity's text or the DTD's external subset is
// parsed, it stands just behind the reference that is being read.
const xmlParserInput* DocumentInput(const Parse& parse) {
    const xmlParserCtxt* ctxt = parse.ctxt;
    if (ctxt == nullptr || ctxt->inputNr < 1 || ctxt->inputTab == nullptr) return nullptr;
    return ctxt->inputTab[0];
}

long LineCount(const ParsedFile& file) {
    return std::max(1L, static_cast<long>(file.lineStarts.size()));
}

// Notes where each message arose, as an offset into the file (or a line only, where the offset
// cannot be had); ParseDescriptionFile makes the place of it once the file's lines are known.
void OnXmlMessage(void* context, XmlErrorArgument error) {
    if (error == nullptr || error->level == XML_ERR_NONE) return;
    auto* parse = static_cast<Parse*>(context);
    XmlMessage message;
    std::size_t offset = 0;
    const xmlParserInput* input = DocumentInput(*parse);
    if (ParsedOffset(*parse, input, false, offset)) {
        message.where.offset = static_cast<long>(ToFile(*parse->file, offset));
    } else if (input != nullptr) {
        // Conversion keeps the line ends, so the document's own line count holds; the error's
        // line would be counted within an entity's text if it arose there.
        message.where.line = input->line;
    } else {
        message.where.line = error->line;
    }
    message.fatal = error->level == XML_ERR_FATAL;
    message.text = error->message != nullptr ? error->message : "unknown XML error";
    while (!message.text.empty() && (message.text.back() == '\n' || message.text.back() == ' ')) {
        message.text.pop_back();
    }
    parse->file->messages.push_back(std::move(message));
}

bool HasByteOrderMark(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

// Where an offset into ParsedText stands.
Location AtParsed(const ParsedFile& file, std::size_t parsed) {
    return LocateOffset(file, ToFile(file, parsed));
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

// One attribute as written in a start tag, in offsets into ParsedText.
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
    const std::string& text = ParsedText(file);
    const std::size_t end = std::min(ToParsed(file, span.contentBegin), text.size());
    std::size_t p = ToParsed(file, span.begin) + 1;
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
    Location where;
    where.line = static_cast<long>(line);
    where.offset = static_cast<long>(offset);
    const std::string& text = ParsedText(file);
    std::size_t from = ToParsed(file, lineStart);
    const std::size_t to = ToParsed(file, offset);
    if (!file.converted && line == 1 && HasByteOrderMark(text) && offset >= 3) from = 3;
    long characters = 1;
    for (std::size_t i = from; i < to && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    }
    where.characterColumn = characters;
    where.column = file.converted ? characters : static_cast<long>(offset - from + 1);
    return where;
}

bool ParseDescriptionFile(const std::string& path, ParsedFile& file, std::string& ioError) {
    file.name = DisplayName(path);
    std::string bytes;
    if (!ReadFileBytes(path, bytes, ioError)) return false;
    return ParseDescriptionBytes(std::move(bytes), file.name, file, ioError);
}

bool ParseDescriptionBytes(std::string bytes, const std::string& name, ParsedFile& file,
                           std::string& ioError) {
    file.name = name;
    file.text = std::move(bytes);
    Parse parse{&file};
    const ScopedXmlErrorHandler capture(&parse, OnXmlMessage);
    xmlInitParser();
    file.messages.clear();
    file.lineStarts.push_back(0);
    // find_first_of looks each byte up in its set, as slow as the parse itself; a file without a
    // CR, nearly every one, has its lines found by memchr.
    const char* text = file.text.data();
    const std::size_t size = file.text.size();
    if (std::memchr(text, '\r', size) == nullptr) {
        std::size_t at = 0;
        while (const void* end = std::memchr(text + at, '\n', size - at)) {
            at = static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1;
            file.lineStarts.push_back(at);
        }
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            if ((text[i] == '\n' || text[i] == '\r') && EndsLine(file.text, i)) {
                file.lineStarts.push_back(i + 1);
            }
        }
    }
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
    parse.ctxt = ctxt;
    parse.startElement = ctxt->sax->startElementNs;
    parse.endElement = ctxt->sax->endElementNs;
    parse.comment = ctxt->sax->comment;
    parse.processingInstruction = ctxt->sax->processingInstruction;
    if (parse.startElement == nullptr || parse.endElement == nullptr || parse.comment == nullptr ||
        parse.processingInstruction == nullptr) {
        ioError = "libxml2 has no tree builder";
        return false;
    }
    ctxt->sax->startElementNs = OnStartElement;
    ctxt->sax->endElementNs = OnEndElement;
    ctxt->sax->comment = OnComment;
    ctxt->sax->processingInstruction = OnProcessingInstruction;
    gParse = &parse;
    file.doc = kel::ParseDescription(ctxt);
    gParse = nullptr;
    // A file converted without a node or message on the way is converted all the same.
    const xmlParserInput* input = DocumentInput(parse);
    const char* encoding = input != nullptr ? EncoderName(input) : nullptr;
    if (encoding != nullptr && !file.converted) Convert(file, encoding);
    parse.ctxt = nullptr;  // freed before the capture ends
    if (!file.doc) file.spans.clear();
    // The lines are the file's own only now that it is converted.
    for (XmlMessage& message : file.messages) {
        if (message.where.offset != Location::kUnknown) {
            message.where = LocateOffset(file, static_cast<std::size_t>(message.where.offset));
        } else {
            message.where.line = std::clamp<long>(message.where.line, 1, LineCount(file));
        }
    }
    return true;
}

std::size_t EndOf(const ParsedFile& file, const xmlNode* node) {
    return SpanOf(file, node).end;
}

Location Locate(const ParsedFile& file, const xmlNode* node) {
    const std::size_t begin = BeginOf(file, node);
    return begin != NodeSpan::kUnknown ? LocateOffset(file, begin) : Fallback(file, node);
}

Location LocateAttribute(const ParsedFile& file, const xmlNode* element, const xmlAttr* attribute) {
    WrittenAttribute written;
    if (attribute == nullptr || !FindWritten(file, element, attribute, written)) {
        return Locate(file, element);
    }
    return AtParsed(file, written.name);
}

Location LocateInAttributeValue(const ParsedFile& file, const xmlNode* element,
                                const xmlAttr* attribute, std::size_t offset) {
    WrittenAttribute written;
    if (attribute == nullptr || !FindWritten(file, element, attribute, written)) {
        return Locate(file, element);
    }
    // A reference or a line end in the value shifts the parsed value against the text.
    const std::string& text = ParsedText(file);
    const bool literal = std::none_of(
            text.begin() + static_cast<std::ptrdiff_t>(written.value),
            text.begin() + static_cast<std::ptrdiff_t>(written.value + written.valueLength),
            [](char c) { return c == '&' || c == '\r'; });
    if (!literal || offset > written.valueLength) return AtParsed(file, written.name);
    return AtParsed(file, written.value + offset);
}

Location LocateInText(const ParsedFile& file, const xmlNode* node, std::size_t offset) {
    return TextPlaces(file, node).At(offset);
}

Location TextPlaces::At(std::size_t offset) {
    if (!found_) {
        found_ = true;
        std::size_t start = NodeSpan::kUnknown;
        std::size_t opener = 0;  // the bytes of "<!--" or "<![CDATA[" before the text
        const char* content = nullptr;
        const xmlNode* node = node_;
        if (node->type == XML_ELEMENT_NODE) {
            const xmlNode* only = node->children;
            if (only == nullptr) {
                start = SpanOf(file_, node).contentBegin;
                content = "";
            } else if (only->next == nullptr && only->type == XML_TEXT_NODE) {
                start = SpanOf(file_, node).contentBegin;
                content = kel::AsChars(only->content);
            }
        } else if (node->type == XML_TEXT_NODE) {
            start = BeginOf(file_, node);
            content = kel::AsChars(node->content);
        } else if (node->type == XML_COMMENT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            start = BeginOf(file_, node);
            opener = node->type == XML_COMMENT_NODE ? 4 : 9;
            content = kel::AsChars(node->content);
        }
        // Only text written as it is read maps byte for byte: no references, no CR LF pairs.
        if (start != NodeSpan::kUnknown && content != nullptr) {
            const std::string& text = ParsedText(file_);
            start = ToParsed(file_, start) + opener;
            length_ = std::strlen(content);
            if (start <= text.size() && text.compare(start, length_, content) == 0) {
                start_ = start;
            }
        }
    }
    if (start_ == NodeSpan::kUnknown || offset > length_) return Locate(file_, node_);
    return AtParsed(file_, start_ + offset);
}

}  // namespace vibdesc
