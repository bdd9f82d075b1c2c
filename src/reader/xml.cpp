#include "xml.h"

namespace kel {
namespace {

constexpr char kEmpty[] = "";

bool IsTextLike(xmlElementType type) {
    return type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE || type == XML_COMMENT_NODE ||
           type == XML_PI_NODE;
}

}  // namespace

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
