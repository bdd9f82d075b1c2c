// Ownership of what libxml2 hands out, and the reader's access to node texts.
#ifndef KEL_READER_XML_H
#define KEL_READER_XML_H

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace kel {

struct XmlStringFree {
    void operator()(xmlChar* text) const noexcept { xmlFree(text); }
};
struct XmlDocumentFree {
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};
struct XmlParserContextFree {
    void operator()(xmlParserCtxt* context) const noexcept { xmlFreeParserCtxt(context); }
};

using XmlString = std::unique_ptr<xmlChar, XmlStringFree>;
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentFree>;
using XmlParserContext = std::unique_ptr<xmlParserCtxt, XmlParserContextFree>;

// Every description file is parsed with these options: blank text dropped, no network.
inline constexpr int kParseOptions = XML_PARSE_NOBLANKS | XML_PARSE_NONET;

class DescriptionFile;

// A parser context for a description file, with kParseOptions and with libxml2's process-wide
// defaults for entity substitution and DTD loading, which a context inherits, cleared: no other
// user of libxml2 in the process can make us read an external DTD or entity. The parser reads
// `file` (opened, and named `path` in libxml2's messages) through its descriptor, as it is, past
// libxml2's loaders, catalogs and decompressors; `file` must outlive the context. Null when memory
// ran out; `outOfMemory`, if not null, says so.
XmlParserContext CreateDescriptionParser(const char* path, DescriptionFile& file,
                                         bool* outOfMemory = nullptr);

// A file's bytes already in memory (`size` of them at `text`, which must outlive it), read as the
// loader reads a regular file that holds them: as many at a time as the parser asks for. Where
// libxml2's input buffer ends decides whether a long run of blanks is read as text or dropped, so
// only bytes handed over in the same pieces give the tree that the library reads.
class TextSource {
  public:
    TextSource(const char* text, size_t size) : text_(text), size_(size) {}
    static int Read(void* source, char* buffer, int size);

  private:
    const char* text_;
    size_t size_;
    size_t at_ = 0;
};

// The same parser over a file's bytes already in memory, for a reader that must read its input
// only once. `text` must outlive the context.
XmlParserContext CreateDescriptionParserForText(TextSource& text);

// Runs the parse; the document when it is well-formed, else null. `outOfMemory`, if not null,
// tells whether the parse ran out of memory: libxml2 then yields no document, and the file must
// not be taken for one that is not well-formed.
XmlDocument ParseDescription(xmlParserCtxt* context, bool* outOfMemory = nullptr);

inline const char* AsChars(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

inline const xmlChar* AsXml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

inline bool NameIs(const xmlNode* node, const char* name) {
    return xmlStrcmp(node->name, AsXml(name)) == 0;
}

// The most that one text or attribute value may hold once its entity references are expanded:
// libxml2's own limit for one text node (XML_MAX_TEXT_LENGTH). A value that would expand beyond it
// reads as absent and is never built.
inline constexpr size_t kMaxExpandedText = 10000000;

// The most that the values of one document may expand to together. Within kMaxExpandedText each,
// a file of a few KB could otherwise make the reader build value after value of 10 MB.
inline constexpr size_t kMaxExpandedDocument = 100000000;

// While one lives on a thread, NodeText and AttributeText on the nodes of its document charge
// what they assemble from entity references to it. A value that would take the total beyond
// kMaxExpandedDocument reads as absent, and so does every later value that needs expansion;
// values read in place cost nothing. The entity sizes measured for one value serve the next.
class ExpansionBudget {
  public:
    explicit ExpansionBudget(const xmlDoc* doc);
    ~ExpansionBudget();
    ExpansionBudget(const ExpansionBudget&) = delete;
    ExpansionBudget& operator=(const ExpansionBudget&) = delete;

    // Charges `size` bytes; false, from then on for every value, when the budget would pass.
    bool Charge(size_t size);

    // The budget of `doc` on this thread, or null.
    static ExpansionBudget* Of(const xmlDoc* doc);

    std::unordered_map<const xmlEntity*, size_t>& entitySizes() { return entitySizes_; }

  private:
    const xmlDoc* doc_;
    ExpansionBudget* outer_;
    size_t spent_ = 0;
    bool exhausted_ = false;
    std::unordered_map<const xmlEntity*, size_t> entitySizes_;
};

// A node's text content, exactly what xmlNodeGetContent of the libxml2 built against would
// return, or null where it would
// return null or where the text would expand beyond kMaxExpandedText or the document's budget.
// Running out of memory throws std::bad_alloc; it never reads as null. The common shapes (a
// text-like node, or an element holding at most one text) are read in place from the document;
// anything else is measured first and then assembled once, here.
class NodeText {
  public:
    explicit NodeText(const xmlNode* node);
    NodeText(const NodeText&) = delete;
    NodeText& operator=(const NodeText&) = delete;

    explicit operator bool() const { return text_ != nullptr; }
    const char* get() const { return text_; }

  private:
    std::string owned_;
    XmlString fromLibxml_;
    const char* text_ = nullptr;
};

// An attribute value, exactly what xmlGetProp of the libxml2 built against would return, or null
// where it would return null
// (the attribute is absent) or where the value would expand beyond kMaxExpandedText or the
// document's budget. A value of one text, or a default that the document type declares, is read
// in place; one with entity references is measured first and then assembled once, where
// xmlGetProp would join it piece by piece. Running out of memory throws std::bad_alloc; it never
// reads as null.
class AttributeText {
  public:
    AttributeText(const xmlNode* node, const char* name);
    AttributeText(const AttributeText&) = delete;
    AttributeText& operator=(const AttributeText&) = delete;

    explicit operator bool() const { return text_ != nullptr; }
    const char* get() const { return text_; }

  private:
    std::string owned_;
    const char* text_ = nullptr;
};

}  // namespace kel

#endif  // KEL_READER_XML_H
