#include "fmt/layout.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "reader/description_schema.h"
#include "reader/xml.h"

namespace vibdesc {
namespace {

// What the library makes of an element, by where it stands: it decides which of the element's
// texts and children are read, and so what a new layout may touch.
enum class Role {
    kRoot,
    kVibrator,
    kLra,           // every child is an entry: elements, text and comments alike
    kBoundary,      // the same
    kAWave,         // AWaveFreq and strength elements are read, other children passed over
    kStrength,      // every child is a wave
    kSingleNumber,  // an LRA entry: its text is one number
    kNumberList,    // a boundary list, AWaveFreq or a wave: comma-separated numbers
    kUnread,        // nothing inside is read
};

bool IsStrengthName(const xmlNode* node) {
    for (const kel::StrengthSlotName& slot : kel::kStrengthSlots) {
        if (kel::NameIs(node, slot.name)) return true;
    }
    return false;
}

Role RoleOf(const xmlNode* child, Role parent) {
    switch (parent) {
        case Role::kRoot:
            return Role::kVibrator;
        case Role::kVibrator:
            if (kel::NameIs(child, kel::kLraSection)) return Role::kLra;
            if (kel::NameIs(child, kel::kBoundarySection)) return Role::kBoundary;
            if (kel::NameIs(child, kel::kAWaveSection)) return Role::kAWave;
            return Role::kUnread;
        case Role::kLra:
            return Role::kSingleNumber;
        case Role::kBoundary:
        case Role::kStrength:
            return Role::kNumberList;
        case Role::kAWave:
            if (kel::NameIs(child, kel::kAWaveFreqElement)) return Role::kNumberList;
            return IsStrengthName(child) ? Role::kStrength : Role::kUnread;
        default:
            return Role::kUnread;
    }
}

bool IsNumberRole(Role role) {
    return role == Role::kSingleNumber || role == Role::kNumberList;
}

// Sections whose every child is read, comments and processing instructions included.
bool ReadsEveryChild(Role role) {
    return role == Role::kLra || role == Role::kBoundary || role == Role::kStrength;
}

constexpr bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view TrimXmlSpace(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The parser reads every CR LF pair, and every CR alone, as one LF (as XML has it), so in markup
// and in the prolog writing the LF changes nothing read, and the layout of a layout stays the
// same. Not so in character data: the parser splits it at CRs, and whether a piece that is only
// blanks is read or dropped depends on where the pieces part and on what was read before them
// in the element, so text keeps its CRs.
std::string WithoutCarriageReturns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            out += '\n';
        }
    }
    return out;
}

bool IsBlankText(std::string_view text) {
    return TrimXmlSpace(text).empty();
}

struct Attribute {
    std::string_view name;    // as written, with its prefix
    std::string_view quoted;  // the value with its quotes, as written
};

struct StartTag {
    std::string_view name;
    std::vector<Attribute> attributes;
};

// The start tag as written. The file is well-formed, so it is
// '<' name (S name S? '=' S? quoted-value)* S? ('>' | "/>").
StartTag ReadStartTag(std::string_view tag) {
    StartTag out;
    std::size_t p = 1;
    while (p < tag.size() && !IsXmlSpace(tag[p]) && tag[p] != '>' && tag[p] != '/') ++p;
    out.name = tag.substr(1, p - 1);
    for (;;) {
        while (p < tag.size() && IsXmlSpace(tag[p])) ++p;
        if (p >= tag.size() || tag[p] == '>' || tag[p] == '/') return out;
        const std::size_t name = p;
        while (p < tag.size() && !IsXmlSpace(tag[p]) && tag[p] != '=') ++p;
        const std::size_t nameEnd = p;
        while (p < tag.size() && tag[p] != '"' && tag[p] != '\'') ++p;
        if (p >= tag.size()) return out;
        const char quote = tag[p];
        const std::size_t value = p++;
        while (p < tag.size() && tag[p] != quote) ++p;
        if (p >= tag.size()) return out;
        ++p;
        out.attributes.push_back({tag.substr(name, nameEnd - name), tag.substr(value, p - value)});
    }
}

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A vibrator's attributes in the table's order (TYPE first), the others after them as written.
// The library looks an attribute up by its local name and takes the first of that name, so
// attributes that share one keep their order.
void OrderVibratorAttributes(std::vector<Attribute>& attributes) {
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        for (std::size_t j = i + 1; j < attributes.size(); ++j) {
            if (LocalName(attributes[i].name) == LocalName(attributes[j].name)) return;
        }
    }
    const auto rank = [](const Attribute& attribute) {
        std::size_t index = 0;
        for (const kel::AttributeRow& row : kel::kAttributes) {
            if (attribute.name == row.name) return index;
            ++index;
        }
        return index;
    };
    std::stable_sort(attributes.begin(), attributes.end(),
                     [&rank](const Attribute& a, const Attribute& b) { return rank(a) < rank(b); });
}

// What a number list is split into by the library: its fields, each without the blanks around it.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t comma = text.find(',');
        fields.push_back(TrimXmlSpace(text.substr(0, comma)));
        if (comma == std::string_view::npos) return fields;
        text.remove_prefix(comma + 1);
    }
}

// A list whose separators are not single commas between numbers: "1 2", "1;2", "1,,2", "1,".
// Re-flowed, its mistake would be hidden in a clean-looking line.
bool HasStraySeparator(const std::vector<std::string_view>& fields) {
    for (const std::string_view field : fields) {
        if (fields.size() > 1 && field.empty()) return true;
        for (const char c : field) {
            if (IsXmlSpace(c) || c == ';') return true;
        }
    }
    return false;
}

class Writer {
  public:
    Writer(const ParsedFile& file, const LayoutStyle& style) : file_(file), style_(style) {
        // Room for a layout somewhat longer than the file, taken at once: grown by doubling, the
        // text would be copied again and again, and held twice while it is. Room that is never
        // written to costs no memory.
        out_.reserve(file.text.size() + file.text.size() / 2 + 64);
    }

    // False when an element's place in the text is not known.
    bool Document(const xmlNode* root) {
        const NodeSpan span = SpanOf(root);
        if (!Known(span)) return false;
        const std::string prolog = WithoutCarriageReturns(
                TrimTrailing(std::string_view(file_.text).substr(0, span.begin)));
        out_ += prolog;
        if (!prolog.empty() && prolog != "\xEF\xBB\xBF") out_ += '\n';
        if (!Element(root, Role::kRoot, 0)) return false;
        const std::string_view epilog = TrimXmlSpace(std::string_view(file_.text).substr(span.end));
        if (!epilog.empty()) out_ += '\n' + WithoutCarriageReturns(epilog);
        out_ += '\n';
        return true;
    }

    Layout Take() { return Layout{std::move(out_), std::move(kept_)}; }

  private:
    static std::string_view TrimTrailing(std::string_view text) {
        while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
        return text;
    }

    NodeSpan SpanOf(const xmlNode* node) const {
        const auto found = file_.spans.find(node);
        return found != file_.spans.end() ? found->second : NodeSpan();
    }

    bool Known(const NodeSpan& span) const {
        return span.begin != NodeSpan::kUnknown && span.end != NodeSpan::kUnknown &&
               span.begin < span.end && span.end <= file_.text.size();
    }

    std::string_view Source(const NodeSpan& span) const {
        return std::string_view(file_.text).substr(span.begin, span.end - span.begin);
    }

    void Indent(std::size_t depth) { out_.append(depth * style_.indent, ' '); }

    std::size_t Column() const {
        const std::size_t lineStart = out_.rfind('\n');
        return lineStart == std::string::npos ? out_.size() : out_.size() - lineStart - 1;
    }

    // Whether `comment`, written behind an element or a comment that trails one, trails it: it
    // starts on the line where that one ends, and the next element does not start on the line
    // where it ends (there it would precede that one). lint reads such comments alike.
    bool Trails(const xmlNode* comment, std::size_t previousEnd, const NodeSpan& span) const {
        if (previousEnd > span.begin || file_.text.find('\n', previousEnd) < span.begin) {
            return false;
        }
        const xmlNode* next = comment->next;
        while (next != nullptr && next->type != XML_ELEMENT_NODE) next = next->next;
        if (next == nullptr) return true;
        const NodeSpan nextSpan = SpanOf(next);
        return Known(nextSpan) && span.end <= nextSpan.begin &&
               file_.text.find('\n', span.end) < nextSpan.begin;
    }

    static constexpr const char* kStrayText =
            "text stands straight inside it, which decides what blank text beside its children "
            "is read";

    // Why the element must stay exactly as written, or null.
    static const char* KeptReason(const xmlNode* element, Role role) {
        if (xmlNodeGetSpacePreserve(element) == 1) {
            return "xml:space=\"preserve\" makes its blank text part of what is read";
        }
        std::size_t texts = 0;
        std::size_t others = 0;
        bool blankOnly = true;
        bool commentOrPi = false;
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            switch (child->type) {
                case XML_TEXT_NODE:
                    ++texts;
                    if (!IsBlankText(kel::AsChars(child->content))) blankOnly = false;
                    break;
                case XML_ELEMENT_NODE:
                    ++others;
                    break;
                case XML_COMMENT_NODE:
                case XML_PI_NODE:
                    ++others;
                    commentOrPi = true;
                    break;
                default:
                    return "it holds an entity reference or a CDATA section, read as written";
            }
        }
        if (texts == 1 && others == 0) {
            if (blankOnly && role != Role::kUnread) {
                return "its only content is blank text, which the library reads";
            }
            if (IsNumberRole(role) || role == Role::kUnread) return nullptr;
            return kStrayText;
        }
        if (IsNumberRole(role) && (texts != 0 || others != 0)) {
            return "its number text is split by markup, which the library joins";
        }
        if (texts != 0) return kStrayText;
        if (commentOrPi && ReadsEveryChild(role)) {
            return "a comment or processing instruction inside it is read as a value";
        }
        return nullptr;
    }

    void Keep(const NodeSpan& span, const char* why) {
        out_ += Source(span);
        kept_.push_back({LocateOffset(file_, span.begin),
                         "<" + std::string(ReadStartTag(Source(span)).name) + ">", why});
    }

    void Tag(const StartTag& tag, std::size_t depth, bool empty) {
        std::size_t length = 1 + tag.name.size() + (empty ? 2 : 1);
        for (const Attribute& a : tag.attributes) length += 2 + a.name.size() + a.quoted.size();
        const bool oneLine =
                depth * style_.indent + length <= style_.width || tag.attributes.size() < 2;
        out_ += '<';
        out_ += tag.name;
        const std::size_t column = depth * style_.indent + 2 + tag.name.size();
        bool first = true;
        for (const Attribute& a : tag.attributes) {
            if (first || oneLine) {
                out_ += ' ';
            } else {
                out_ += '\n';
                out_.append(column, ' ');
            }
            first = false;
            out_ += a.name;
            out_ += '=';
            out_ += a.quoted;
        }
        out_ += empty ? "/>" : ">";
    }

    void EndTag(const StartTag& tag) {
        out_ += "</";
        out_ += tag.name;
        out_ += '>';
    }

    // A number list: on the tag's line when it fits, else filled line by line, under its first
    // number when that stands in the left half of the line, one step in otherwise.
    void NumberList(const StartTag& tag, std::size_t depth,
                    const std::vector<std::string_view>& fields, bool tagOnOneLine) {
        std::size_t length = 2 * (fields.size() - 1);
        for (const std::string_view field : fields) length += field.size();
        const std::size_t start = Column();
        if (start + length + tag.name.size() + 3 <= style_.width) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i != 0) out_ += ", ";
                out_ += fields[i];
            }
            EndTag(tag);
            return;
        }
        const bool aligned = tagOnOneLine && start <= style_.width / 2;
        const std::size_t column = aligned ? start : (depth + 1) * style_.indent;
        if (!aligned) {
            out_ += '\n';
            out_.append(column, ' ');
        }
        std::size_t at = column;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const bool last = i + 1 == fields.size();
            // The last number keeps the end tag on its line.
            const std::size_t need =
                    fields[i].size() + (last ? (aligned ? tag.name.size() + 3 : 0) : 1);
            if (at != column) {
                if (at + 1 + need > style_.width) {
                    out_ += '\n';
                    out_.append(column, ' ');
                    at = column;
                } else {
                    out_ += ' ';
                    ++at;
                }
            }
            out_ += fields[i];
            if (!last) out_ += ',';
            at += need;
        }
        if (!aligned) {
            out_ += '\n';
            Indent(depth);
        }
        EndTag(tag);
    }

    bool Element(const xmlNode* element, Role role, std::size_t depth) {
        const NodeSpan span = SpanOf(element);
        if (!Known(span) || span.contentBegin == NodeSpan::kUnknown) return false;
        if (const char* why = KeptReason(element, role)) {
            Keep(span, why);
            return true;
        }
        StartTag tag = ReadStartTag(
                std::string_view(file_.text).substr(span.begin, span.contentBegin - span.begin));
        if (role == Role::kVibrator) OrderVibratorAttributes(tag.attributes);
        const xmlNode* first = element->children;
        if (first != nullptr && first->type == XML_TEXT_NODE && first->next == nullptr) {
            const std::size_t endTag = file_.text.rfind("</", span.end - 1);
            if (endTag == std::string::npos || endTag < span.contentBegin) return false;
            const std::string_view written =
                    std::string_view(file_.text)
                            .substr(span.contentBegin, endTag - span.contentBegin);
            // Numbers are laid out from the text as it is read, which may lack blanks that the
            // parser dropped at a CR, and only when it is written without references: a
            // character reference may spell a comma, and what it reads as may need one again.
            const bool literal = written.find('&') == std::string_view::npos;
            const std::string_view read = kel::AsChars(first->content);
            std::vector<std::string_view> fields;
            if (literal && role == Role::kNumberList) {
                fields = Fields(read);
                if (HasStraySeparator(fields)) {
                    Keep(span, "its numbers are parted by something other than one comma");
                    return true;
                }
            }
            const std::size_t before = out_.size();
            Tag(tag, depth, false);
            if (literal && role == Role::kNumberList) {
                NumberList(tag, depth, fields, out_.find('\n', before) == std::string::npos);
                return true;
            }
            if (literal && role == Role::kSingleNumber) {
                out_ += TrimXmlSpace(read);
            } else if (role == Role::kUnread) {
                out_ += WithoutCarriageReturns(written);  // nothing of it is read
            } else {
                out_ += written;
            }
            EndTag(tag);
            return true;
        }
        Tag(tag, depth, first == nullptr);
        if (first == nullptr) return true;

        std::size_t previousEnd = span.contentBegin;
        bool onElementLine = false;  // the last child written is an element or trails one
        for (const xmlNode* child = first; child != nullptr; child = child->next) {
            const NodeSpan childSpan = SpanOf(child);
            if (!Known(childSpan)) return false;
            // Comments behind an element on its line stay there: lint reads the vibdesc-lint
            // directives of such a comment as the element's own.
            if (child->type == XML_COMMENT_NODE && onElementLine &&
                Trails(child, previousEnd, childSpan)) {
                out_ += ' ';
                out_ += WithoutCarriageReturns(Source(childSpan));
                previousEnd = childSpan.end;
                continue;
            }
            onElementLine = child->type == XML_ELEMENT_NODE;
            if (child != first && previousEnd <= childSpan.begin &&
                std::count(file_.text.begin() + static_cast<std::ptrdiff_t>(previousEnd),
                           file_.text.begin() + static_cast<std::ptrdiff_t>(childSpan.begin),
                           '\n') >= 2) {
                out_ += '\n';
            }
            out_ += '\n';
            Indent(depth + 1);
            if (child->type == XML_ELEMENT_NODE) {
                if (!Element(child, RoleOf(child, role), depth + 1)) return false;
            } else {
                out_ += WithoutCarriageReturns(Source(childSpan));
            }
            previousEnd = childSpan.end;
        }
        out_ += '\n';
        Indent(depth);
        EndTag(tag);
        return true;
    }

    const ParsedFile& file_;
    const LayoutStyle style_;
    std::string out_;
    std::vector<KeptAsWritten> kept_;
};

Layout AsWritten(const ParsedFile& file, const char* why) {
    Layout layout;
    layout.text = file.text;
    layout.kept.push_back({Location(), "the file", why});
    return layout;
}

}  // namespace

Layout LayOut(const ParsedFile& file, const LayoutStyle& style) {
    const xmlNode* root = xmlDocGetRootElement(file.doc.get());
    if (root == nullptr) return AsWritten(file, "it has no root element");
    const xmlDtd* dtd = file.doc->intSubset;
    if (dtd != nullptr && dtd->elements != nullptr) {
        return AsWritten(file,
                         "its document type declares elements, which decides what blank text "
                         "is read");
    }
    // The layout is written in UTF-8, and parts of it are copied from the file's bytes.
    if (file.converted) return AsWritten(file, "its encoding is not UTF-8");
    Writer writer(file, style);
    if (!writer.Document(root)) {
        return AsWritten(file, "the places of its elements in the text are not known");
    }
    return writer.Take();
}

}  // namespace vibdesc
