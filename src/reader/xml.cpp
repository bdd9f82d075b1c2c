#include "xml.h"

#include <libxml/parserInternals.h>

namespace kel {
namespace {

constexpr char kEmpty[] = "";

bool IsTextLike(xmlElementType type) {
    return type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE || type == XML_COMMENT_NODE ||
           type == XML_PI_NODE;
}

}  // namespace

XmlParserContext CreateDescriptionParser(const char* path) {
    XmlParserContext context(xmlCreateURLParserCtxt(path, kParseOptions));
    if (!context) return context;
    context->options &=
            ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    context->replaceEntities = 0;
    context->loadsubset = 0;
    context->validate = 0;
    return context;
}

XmlDocument ParseDescription(xmlParserCtxt* context) {
    (void)xmlParseDocument(context);
    XmlDocument doc(context->myDoc);
    context->myDoc = nullptr;
    if (!context->wellFormed) doc.reset();
    return doc;
}

NodeText::NodeText(const xmlNode* node) {
    if (IsTextLike(node->type)) {
        text_ = AsChars(node->content);  // xmlNodeGetContent gives a copy of it, or null
        return;
    }
    if (node->type == XML_ELEMENT_NODE) {
        const xmlNode* child = node->children;
        if (child == nullptr) {
            text_ = kEmpty;
            return;
        }
        if (child->next == nullptr &&
            (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)) {
            text_ = child->content != nullptr ? AsChars(child->content) : kEmpty;
            return;
        }
    }
    owned_.reset(xmlNodeGetContent(node));
    text_ = AsChars(owned_.get());
}

}  // namespace kel
