// Ownership of what libxml2 hands out, and the reader's access to node texts.
#ifndef KEL_READER_XML_H
#define KEL_READER_XML_H

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string>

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

// A parser context for a description file, with kParseOptions and with libxml2's process-wide
// defaults for entity substitution and DTD loading, which a context inherits, cleared: no other
// user of libxml2 in the process can make us read an external DTD or entity. Null when libxml2
// cannot open the file.
XmlParserContext CreateDescriptionParser(const char* path);

// The same parser over a file's bytes already in memory (`size` of them at `text`, which must
// outlive the context), for a reader that must read its input only once.
XmlParserContext CreateDescriptionParserForText(const char* text, int size);

// Runs the parse; the document when it is well-formed, else null.
XmlDocument ParseDescription(xmlParserCtxt* context);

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

// A node's text content, exactly what xmlNodeGetContent of the libxml2 built against would return,
// or null where it would return null or where the text would expand beyond kMaxExpandedText. The
// common shapes (a text-like node, or an element holding at most one text) are read in place from
// the document; anything else is measured first and then assembled once, here.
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
// where it would return null (the attribute is absent) or where the value would expand beyond
// kMaxExpandedText. A value of one text is read in place; one with entity references is measured
// first and then assembled once, where xmlGetProp would join it piece by piece.
class AttributeText {
  public:
    AttributeText(const xmlNode* node, const char* name);
    AttributeText(const AttributeText&) = delete;
    AttributeText& operator=(const AttributeText&) = delete;

    explicit operator bool() const { return text_ != nullptr; }
    const char* get() const { return text_; }

  private:
    std::string owned_;
    XmlString fromLibxml_;  // a default that the document type declares
    const char* text_ = nullptr;
};

}  // namespace kel

#endif  // KEL_READER_XML_H
