#include "xml.h"

#include <libxml/entities.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "description_file.h"

namespace kel {
namespace {

constexpr char kEmpty[] = "";

bool IsTextLike(xmlElementType type) {
    return type == XML_TEXT_NODE || type == XML_CDATA_SECTION_NODE || type == XML_COMMENT_NODE ||
           type == XML_PI_NODE;
}

bool IsText(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// A parsed document nests entities only as deep as libxml2 allows (40); deeper would be a loop,
// which its own walk would follow until the stack ran out.
constexpr int kMaxEntityDepth = 64;

// Sinks for the walks below. Measure adds up the length, gives up past kMaxExpandedText, and
// measures each entity once however often it is referenced; Append builds the text.
class Measure {
  public:
    using Sizes = std::unordered_map<const xmlEntity*, size_t>;

    explicit Measure(Sizes& sizes, int depth = 0) : sizes_(sizes), depth_(depth) {}

    bool Add(const xmlChar* text) {
        if (text != nullptr) total_ += std::strlen(AsChars(text));
        return total_ <= kMaxExpandedText;
    }

    template <typename Walk>
    bool AddEntity(const xmlEntity* entity, Walk walk) {
        auto known = sizes_.find(entity);
        if (known == sizes_.end()) {
            Measure content(sizes_, depth_ + 1);
            const bool fits = depth_ < kMaxEntityDepth && walk(content);
            known = sizes_.emplace(entity, fits ? content.total_ : kMaxExpandedText + 1).first;
        }
        total_ += known->second;
        return total_ <= kMaxExpandedText;
    }

    size_t total() const { return total_; }

  private:
    Sizes& sizes_;
    int depth_;
    size_t total_ = 0;
};

class Append {
  public:
    explicit Append(std::string& text) : text_(text) {}

    bool Add(const xmlChar* text) {
        if (text != nullptr) text_ += AsChars(text);
        return true;
    }

    template <typename Walk>
    bool AddEntity(const xmlEntity*, Walk walk) {
        return walk(*this);
    }

  private:
    std::string& text_;
};

// The walks of xmlNodeGetContent and xmlGetProp for the libxml2 in use, step for step, so that
// what is measured is exactly what libxml2 would build. Each returns false when its sink gives up.
// NodeContent walks an element or an entity reference, AttributeContent an attribute's nodes.
// A parsed document holds no entity loop, which libxml2 would follow (up to 2.12) or cut short.

#if LIBXML_VERSION >= 21300

// Since 2.13 (xmlBufGetChildContent): the texts and CDATA sections below a node in document order,
// entity references expanded; any other node, a comment or an element inside an entity's
// content alike, is only descended into. Attributes are walked the same way.

template <typename Sink>
bool ChildContent(const xmlNode* first, const void* parent, Sink& sink);

// An entity reference: the content of its declaration, where there is one.
template <typename Sink>
bool ReferenceContent(const xmlNode* reference, Sink& sink) {
    const xmlEntity* entity = xmlGetDocEntity(reference->doc, reference->name);
    if (entity == nullptr) return true;
    if (entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) return sink.Add(entity->content);
    return sink.AddEntity(entity, [entity](auto& content) {
        return ChildContent(entity->children, entity, content);
    });
}

template <typename Sink>
bool ChildContent(const xmlNode* first, const void* parent, Sink& sink) {
    const xmlNode* node = first;
    while (node != nullptr) {
        if (IsText(node)) {
            if (!sink.Add(node->content)) return false;
        } else if (node->type == XML_ENTITY_REF_NODE) {
            if (!ReferenceContent(node, sink)) return false;
        } else if (node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node->next == nullptr) {
            node = node->parent;
            if (node == nullptr || node == parent) return true;
        }
        node = node->next;
    }
    return true;
}

template <typename Sink>
bool NodeContent(const xmlNode* node, Sink& sink) {
    if (node->type == XML_ENTITY_REF_NODE) return ReferenceContent(node, sink);
    return ChildContent(node->children, node, sink);
}

template <typename Sink>
bool AttributeContent(const xmlAttr* attribute, Sink& sink) {
    return ChildContent(attribute->children, attribute, sink);
}

// A text-like node without content, or a reference to no declaration, gives "".
const char* ContentOf(const xmlChar* content) {
    return content != nullptr ? AsChars(content) : kEmpty;
}

bool ReferenceReadsAsNull(const xmlNode* /*reference*/) {
    return false;
}

#if LIBXML_VERSION >= 21504
// Since 2.15.4 xmlGetProp turns every control character into a space in a value that is more than
// one text node (one with an entity reference), the texts of its entities included.
void NormalizeAttributeValue(std::string& value) {
    for (char& c : value) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
}
#else
void NormalizeAttributeValue(std::string& /*value*/) {}
#endif

#else  // LIBXML_VERSION < 21300

// Up to 2.12, xmlBufGetNodeContent and xmlNodeListGetString inline.

template <typename Sink>
bool NodeContent(const xmlNode* node, Sink& sink);

// An entity reference: the content of its declaration, where there is one.
template <typename Sink>
bool ReferenceContent(const xmlNode* reference, Sink& sink) {
    const xmlEntity* entity = xmlGetDocEntity(reference->doc, reference->name);
    if (entity == nullptr) return true;
    return sink.AddEntity(entity, [entity](auto& content) {
        for (const xmlNode* child = entity->children; child != nullptr; child = child->next) {
            if (!NodeContent(child, content)) return false;
        }
        return true;
    });
}

// An element: the texts and CDATA sections of its subtree in document order, with entity
// references expanded; comments and processing instructions are left out.
template <typename Sink>
bool ElementContent(const xmlNode* element, Sink& sink) {
    const xmlNode* node = element;
    while (node != nullptr) {
        if (IsText(node)) {
            if (!sink.Add(node->content)) return false;
        } else if (node->type == XML_ENTITY_REF_NODE) {
            if (!ReferenceContent(node, sink)) return false;
        }
        // An entity reference's child is its declaration, which is not descended into.
        if (node->children != nullptr && node->children->type != XML_ENTITY_DECL) {
            node = node->children;
            continue;
        }
        if (node == element) break;
        if (node->next != nullptr) {
            node = node->next;
            continue;
        }
        do {
            node = node->parent;
            if (node == nullptr) break;
            if (node == element) {
                node = nullptr;
                break;
            }
            if (node->next != nullptr) {
                node = node->next;
                break;
            }
        } while (node != nullptr);
    }
    return true;
}

template <typename Sink>
bool NodeContent(const xmlNode* node, Sink& sink) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_DOCUMENT_FRAG_NODE:
            return ElementContent(node, sink);
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return sink.Add(node->content);
        case XML_ENTITY_REF_NODE:
            return ReferenceContent(node, sink);
        default:
            return true;  // nothing that an element or an entity can hold
    }
}

// An attribute value's nodes: texts, and entity references expanded to the texts of their
// declarations; a reference to no declaration gives its own content.
template <typename Sink>
bool ListContent(const xmlDoc* doc, const xmlNode* list, Sink& sink) {
    for (const xmlNode* node = list; node != nullptr; node = node->next) {
        if (IsText(node)) {
            if (!sink.Add(node->content)) return false;
        } else if (node->type == XML_ENTITY_REF_NODE) {
            const xmlEntity* entity = xmlGetDocEntity(doc, node->name);
            const bool fits =
                    entity != nullptr
                            ? sink.AddEntity(entity,
                                             [doc, entity](auto& content) {
                                                 return ListContent(doc, entity->children, content);
                                             })
                            : sink.Add(node->content);
            if (!fits) return false;
        }
    }
    return true;
}

template <typename Sink>
bool AttributeContent(const xmlAttr* attribute, Sink& sink) {
    return ListContent(attribute->doc, attribute->children, sink);
}

// A text-like node without content, or a reference to no declaration, gives null.
const char* ContentOf(const xmlChar* content) {
    return AsChars(content);
}

bool ReferenceReadsAsNull(const xmlNode* reference) {
    return xmlGetDocEntity(reference->doc, reference->name) == nullptr;
}

void NormalizeAttributeValue(std::string& /*value*/) {}

#endif  // LIBXML_VERSION

thread_local ExpansionBudget* tBudget = nullptr;

// Measures what `walk` would build and builds it into `text`; false, with nothing built, when it
// would exceed kMaxExpandedText or the budget of `doc`.
template <typename Walk>
bool Assemble(const xmlDoc* doc, Walk walk, std::string& text) {
    ExpansionBudget* const budget = ExpansionBudget::Of(doc);
    if (budget != nullptr && !budget->Charge(0)) return false;
    Measure::Sizes ownSizes;
    Measure measure(budget != nullptr ? budget->entitySizes() : ownSizes);
    if (!walk(measure)) return false;
    if (budget != nullptr && !budget->Charge(measure.total())) return false;
    text.reserve(measure.total());
    Append append(text);
    walk(append);
    return true;
}

// kParseOptions alone, whatever libxml2's process-wide defaults for entity substitution, DTD
// loading and validation that a new context takes.
void SetDescriptionOptions(xmlParserCtxt* context) {
#if LIBXML_VERSION >= 21300
    // Since 2.13 the options replace whatever the context holds; its fields are deprecated.
    (void)xmlCtxtSetOptions(context, kParseOptions);
#else
    // Before, the options are only added: the inherited bits stay set, and the parser consults
    // them besides the fields.
    (void)xmlCtxtUseOptions(context, kParseOptions);
    context->options &=
            ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    context->replaceEntities = 0;
    context->loadsubset = 0;
    context->validate = 0;
#endif
}

// A parser context with kParseOptions that reads through `read` from `source`, named `path` (if
// not null) in libxml2's messages. Null when memory ran out: each step fails only for want of it.
XmlParserContext CreateParser(const char* path, xmlInputReadCallback read, void* source) {
    XmlParserContext context(xmlNewParserCtxt());
    if (!context) return context;
    SetDescriptionOptions(context.get());
#if LIBXML_VERSION < 21300
    context->linenumbers = 1;  // from 2.13 always on
#endif
#if LIBXML_VERSION >= 21400
    // The input frees all of itself when it fails.
    xmlParserInput* input =
            xmlNewInputFromIO(path, read, nullptr, source, static_cast<xmlParserInputFlags>(0));
    if (input != nullptr && xmlCtxtPushInput(context.get(), input) < 0) {
        xmlFreeInputStream(input);
        input = nullptr;
    }
#else
    xmlParserInputBuffer* buffer =
            xmlParserInputBufferCreateIO(read, nullptr, source, XML_CHAR_ENCODING_NONE);
    xmlParserInput* input =
            buffer != nullptr ? xmlNewIOInputStream(context.get(), buffer, XML_CHAR_ENCODING_NONE)
                              : nullptr;
    if (buffer != nullptr && input == nullptr) {
        xmlFreeParserInputBuffer(buffer);
    } else if (input != nullptr) {
        // libxml2's messages name the file as its own file loader would.
        if (path != nullptr) {
            input->filename = reinterpret_cast<char*>(xmlCanonicPath(AsXml(path)));
        }
        if (path != nullptr && input->filename == nullptr) {
            xmlFreeInputStream(input);
            input = nullptr;
        } else if (inputPush(context.get(), input) < 0) {
            input = nullptr;  // freed by inputPush
        }
    }
#endif
    if (input == nullptr) context.reset();
    return context;
}

}  // namespace

ExpansionBudget::ExpansionBudget(const xmlDoc* doc) : doc_(doc), outer_(tBudget) {
    tBudget = this;
}

ExpansionBudget::~ExpansionBudget() {
    tBudget = outer_;
}

bool ExpansionBudget::Charge(size_t size) {
    if (exhausted_ || size > kMaxExpandedDocument - spent_) {
        exhausted_ = true;
        return false;
    }
    spent_ += size;
    return true;
}

ExpansionBudget* ExpansionBudget::Of(const xmlDoc* doc) {
    for (ExpansionBudget* budget = tBudget; budget != nullptr; budget = budget->outer_) {
        if (budget->doc_ == doc) return budget;
    }
    return nullptr;
}

XmlParserContext CreateDescriptionParser(const char* path, DescriptionFile& file,
                                         bool* outOfMemory) {
    XmlParserContext context = CreateParser(path, DescriptionFile::Read, &file);
    if (outOfMemory != nullptr) *outOfMemory = !context;
    return context;
}

int TextSource::Read(void* source, char* buffer, int size) {
    auto* self = static_cast<TextSource*>(source);
    if (size < 0) return -1;
    const size_t n = std::min(static_cast<size_t>(size), self->size_ - self->at_);
    if (n != 0) std::memcpy(buffer, self->text_ + self->at_, n);
    self->at_ += n;
    return static_cast<int>(n);
}

XmlParserContext CreateDescriptionParserForText(TextSource& text) {
    return CreateParser(nullptr, TextSource::Read, &text);
}

XmlDocument ParseDescription(xmlParserCtxt* context, bool* outOfMemory) {
    (void)xmlParseDocument(context);
    XmlDocument doc(context->myDoc);
    context->myDoc = nullptr;
    // libxml2 records running out of memory here; 2.9 may overwrite it with the errors of later
    // stages of the parse, or fail to record it at all (see libxml_memory.h).
    const bool noMemory = context->errNo == XML_ERR_NO_MEMORY;
    if (!context->wellFormed || noMemory) doc.reset();
    if (outOfMemory != nullptr) *outOfMemory = noMemory;
    return doc;
}

NodeText::NodeText(const xmlNode* node) {
    if (IsTextLike(node->type)) {
        text_ = ContentOf(node->content);  // xmlNodeGetContent gives a copy of it
        return;
    }
    if (node->type == XML_ELEMENT_NODE) {
        const xmlNode* child = node->children;
        if (child == nullptr) {
            text_ = kEmpty;
            return;
        }
        if (child->next == nullptr && IsText(child)) {
            text_ = child->content != nullptr ? AsChars(child->content) : kEmpty;
            return;
        }
    } else if (node->type == XML_ENTITY_REF_NODE) {
        if (ReferenceReadsAsNull(node)) return;
    } else {
        fromLibxml_.reset(xmlNodeGetContent(node));  // no entity inside: nothing to expand
        text_ = AsChars(fromLibxml_.get());
        return;
    }
    if (Assemble(
                node->doc, [node](auto& sink) { return NodeContent(node, sink); }, owned_)) {
        text_ = owned_.c_str();
    }
}

AttributeText::AttributeText(const xmlNode* node, const char* name) {
    if (node->type != XML_ELEMENT_NODE) return;
    // The attribute that xmlGetProp takes: the first of the name, whatever its namespace.
    const xmlAttr* attribute = node->properties;
    while (attribute != nullptr && !xmlStrEqual(attribute->name, AsXml(name))) {
        attribute = attribute->next;
    }
    if (attribute == nullptr) {
        // Absent, or a default that the document type declares: a plain string of the DTD, which
        // xmlGetProp would copy. xmlHasProp allocates nothing.
        const xmlAttr* declared = xmlHasProp(node, AsXml(name));
        if (declared != nullptr && declared->type == XML_ATTRIBUTE_DECL) {
            text_ = AsChars(reinterpret_cast<const xmlAttribute*>(declared)->defaultValue);
        }
        return;
    }
    const xmlNode* children = attribute->children;
    if (children != nullptr && children->next == nullptr && IsText(children)) {
        text_ = ContentOf(children->content);  // xmlGetProp gives a copy of it
        return;
    }
    const xmlDoc* doc = attribute->doc;
    if (Assemble(
                doc, [attribute](auto& sink) { return AttributeContent(attribute, sink); },
                owned_)) {
        NormalizeAttributeValue(owned_);
        text_ = owned_.c_str();  // never null, as xmlGetProp gives "" for an empty value
    }
}

}  // namespace kel
