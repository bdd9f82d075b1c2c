// A description file parsed the way the library parses it, together with where each node stands
// in the file's text, so that the linter walks exactly the nodes the library walks and can say
// where each one is.
#ifndef VIBDESC_LINT_SOURCE_H
#define VIBDESC_LINT_SOURCE_H

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reader/xml.h"

namespace vibdesc {

// A place in the file: 1-based line, and 1-based column counted in bytes (as vim's quickfix and
// gcc's -fdiagnostics-column-unit=byte do), from the first byte behind a UTF-8 byte order mark. In
// a file that libxml2 converts (ParsedFile::converted) the column counts the file's characters,
// from the first one behind a byte order mark: a byte of UTF-16 is no place of its own.
struct Location {
    static constexpr long kUnknown = -1;
    long line = 1;
    long column = 1;
    long characterColumn = 1;  // the same column counted in characters
    long offset = kUnknown;    // the byte's offset from the file's first byte, where known
};

// One error or warning of libxml2's parser.
struct XmlMessage {
    bool fatal = false;  // a well-formedness error: the library gets no document
    Location where;
    std::string text;
};

// Byte offsets into the file's text, in every encoding. kUnknown where the parse gave no position.
struct NodeSpan {
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::size_t begin = kUnknown;  // the '<' of an element, comment or processing instruction
    std::size_t contentBegin = kUnknown;  // an element's first byte after its start tag
    std::size_t end = kUnknown;           // the first byte after the node
};

struct ParsedFile {
    std::string name;                  // as messages call the file (DisplayName)
    std::string text;                  // the file's bytes
    kel::XmlDocument doc;              // null when libxml2 refused the file, as the library's does
    std::vector<XmlMessage> messages;  // in the order libxml2 reported them
    std::unordered_map<const xmlNode*, NodeSpan> spans;
    std::vector<std::size_t> lineStarts;  // the offset in `text` of each line's first byte
    // A file that libxml2 converts to UTF-8 before it parses it (Latin-1, UTF-16, Shift_JIS...):
    // `convertedText` is its text as the parser reads it, behind any byte order mark, and
    // `convertedFrom` holds, for each byte of it and for its end, the offset in `text` of the
    // character that the byte comes from. A sequence that cannot be converted ends both, as it
    // ends libxml2's parse.
    bool converted = false;
    std::string convertedText;
    std::vector<std::uint32_t> convertedFrom;
};

// Reads `path` ("-": standard input) once with ReadFileBytes, and parses its bytes. Returns false,
// with the system's reason in `ioError`, when the file cannot be read at all; a file that is no
// well-formed XML is read (its `doc` is null and its `messages` say why). libxml2's messages
// never reach stderr.
bool ParseDescriptionFile(const std::string& path, ParsedFile& file, std::string& ioError);

// ParseDescriptionFile of a file that holds `bytes`, which messages call `name`: the bytes are
// `file.text`.
bool ParseDescriptionBytes(std::string bytes, const std::string& name, ParsedFile& file,
                           std::string& ioError);

// Where byte `offset` of the file stands.
Location LocateOffset(const ParsedFile& file, std::size_t offset);

// Where a node ends (the first byte after it), or NodeSpan::kUnknown.
std::size_t EndOf(const ParsedFile& file, const xmlNode* node);

// Where a node starts: an element's '<', a comment's "<!--", a text's first byte. Positions come
// from the parser's own progress, checked against the text; where they cannot be had (text after
// an entity reference), the node's line from libxml2 and column 1.
Location Locate(const ParsedFile& file, const xmlNode* node);

// Where the attribute of an element starts (its name), or the element when the attribute comes
// from a DTD default rather than the start tag.
Location LocateAttribute(const ParsedFile& file, const xmlNode* element, const xmlAttr* attribute);

// Where byte `offset` of the attribute's value stands, when the value is written literally (no
// character or entity references); the attribute's name otherwise.
Location LocateInAttributeValue(const ParsedFile& file, const xmlNode* element,
                                const xmlAttr* attribute, std::size_t offset);

// Where byte `offset` of a node's text (kel::NodeText) stands, when that text is written
// literally in one piece; the node itself otherwise.
Location LocateInText(const ParsedFile& file, const xmlNode* node, std::size_t offset);

// LocateInText for many offsets of one node's text: whether the text is written literally is
// found once, on the first offset asked for, rather than once for each.
class TextPlaces {
  public:
    TextPlaces(const ParsedFile& file, const xmlNode* node) : file_(file), node_(node) {}
    Location At(std::size_t offset);

  private:
    const ParsedFile& file_;
    const xmlNode* node_;
    bool found_ = false;
    std::size_t start_ = NodeSpan::kUnknown;  // in the parsed text; kUnknown: not literal
    std::size_t length_ = 0;
};

}  // namespace vibdesc

#endif  // VIBDESC_LINT_SOURCE_H
