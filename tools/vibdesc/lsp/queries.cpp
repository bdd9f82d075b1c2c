/*
 * Answers hover, completion and code-action requests on a description file, each from a byte
 * offset or range in its text and as JSON. ContextAt scans the raw text up to the cursor and
 * yields the elements open there and the tag around it; RoleOf turns that path into a role, and
 * the role picks the names and notes that apply. Hover and CodeActions also walk the document's
 * diagnostics, so these must belong to the same text. The notes come from a table that is filled
 * from the built-in schema on first use and then shared; nothing else is kept between calls.
 */
#include "lsp/queries.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "lint/check_table.h"
#include "lint/rules.h"
#include "reader/description_schema.h"
#include "reader/xml.h"
#include "schema/schema_text.h"

namespace vibdesc {
namespace {

// ---- What the schema says of each name ----

struct SchemaNotes {
    std::map<std::string, std::string> elements;    // by element name
    std::map<std::string, std::string> attributes;  // by attribute name
    std::map<std::string, std::string> types;       // by simple type name
};

// Only the newline is replaced, by one space: indentation that follows it in the schema stays as
// written. `text` must not be null.
std::string OneParagraph(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) out += *p == '\n' ? ' ' : *p;
    return out;
}

// Siblings are taken by the loop and children by recursion, so the walk follows document order. A
// null `node` ends it at once, which is how childless elements stop the recursion.
void CollectNotes(const xmlNode* node, SchemaNotes& notes) {
    for (const xmlNode* n = node; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const kel::XmlString name(xmlGetProp(n, kel::AsXml("name")));
        if (name != nullptr) {
            // Any other named element leaves `table` null, and the loop below then does not run;
            // its children are still visited.
            std::map<std::string, std::string>* table =
                    kel::NameIs(n, "element")      ? &notes.elements
                    : kel::NameIs(n, "attribute")  ? &notes.attributes
                    : kel::NameIs(n, "simpleType") ? &notes.types
                                                   : nullptr;
            // The documentation of the annotation straight inside.
            for (const xmlNode* a = n->children; table != nullptr && a != nullptr; a = a->next) {
                if (a->type != XML_ELEMENT_NODE || !kel::NameIs(a, "annotation")) continue;
                for (const xmlNode* d = a->children; d != nullptr; d = d->next) {
                    if (d->type != XML_ELEMENT_NODE || !kel::NameIs(d, "documentation")) continue;
                    const kel::XmlString text(xmlNodeGetContent(d));
                    if (text != nullptr) {
                        // emplace keeps the first entry, so where the schema declares one name
                        // several times, the first documented declaration in document order gives
                        // the note.
                        table->emplace(kel::AsChars(name.get()),
                                       OneParagraph(kel::AsChars(text.get())));
                    }
                }
            }
        }
        // This stands outside the test for a name, since declarations may also sit below elements
        // that have none.
        CollectNotes(n->children, notes);
    }
}

// Read once from the schema built into the tool, which `vibdesc schema` prints.
const SchemaNotes& Notes() {
    // A function-local static is initialized once, even when threads race for it, and later calls
    // only return the reference.
    static const SchemaNotes notes = [] {
        SchemaNotes collected;
        const kel::XmlDocument doc(xmlReadMemory(kSchemaText,
                                                 static_cast<int>(std::strlen(kSchemaText)),
                                                 "schema.xsd", nullptr, XML_PARSE_NONET));
        // If the schema does not parse, the maps stay empty: every Note is then "", and callers go
        // on without documentation.
        if (doc) CollectNotes(xmlDocGetRootElement(doc.get()), collected);
        return collected;
    }();
    return notes;
}

// A missing name gives "", which callers take as nothing to show, so lookups need no check
// beforehand.
std::string Note(const std::map<std::string, std::string>& table, const std::string& name) {
    const auto found = table.find(name);
    return found != table.end() ? found->second : "";
}

// ---- Where the cursor stands, from the text alone: it may not be well-formed while typed ----

enum class Role { kRoot, kVibrator, kLra, kBoundary, kAWave, kStrength, kOther };

bool IsStrength(const std::string& name) {
    for (const kel::StrengthSlotName& slot : kel::kStrengthSlots) {
        if (name == slot.name) return true;
    }
    return false;
}

// The role of an element with `open` the elements around it, outermost first.
Role RoleOf(const std::vector<std::string>& open, const std::string& name) {
    // A small state machine walks the path from the root down, one role per level. With two
    // elements open and kAWaveSection as `name`, it goes from kRoot to kVibrator to kAWave.
    Role role = Role::kRoot;
    std::vector<std::string> path = open;
    path.push_back(name);
    // It starts at 1 because path[0] is the root whatever it is called; with nothing open the loop
    // does not run and the result is kRoot.
    for (std::size_t i = 1; i < path.size(); ++i) {
        const std::string& n = path[i];
        switch (role) {
            case Role::kRoot:
                // The second level is a vibrator by its depth alone: its name is not looked at, so
                // a misspelt one still gets its help.
                role = Role::kVibrator;
                break;
            case Role::kVibrator:
                role = n == kel::kLraSection        ? Role::kLra
                       : n == kel::kBoundarySection ? Role::kBoundary
                       : n == kel::kAWaveSection    ? Role::kAWave
                                                    : Role::kOther;
                break;
            case Role::kAWave:
                role = IsStrength(n) ? Role::kStrength : Role::kOther;
                break;
            default:
                // Children of an LRA, boundary or strength element all end here, and so does
                // everything deeper. Callers that must tell them apart ask for the parent's role.
                role = Role::kOther;
                break;
        }
    }
    return role;
}

// Whatever is not a delimiter counts, including colons and the bytes of multibyte characters, so a
// name that is not legal XML is still taken whole.
bool IsNameByte(char c) {
    return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '/' ||
             c == '=' || c == '"' || c == '\'' || c == '!' || c == '?');
}

// The fields from endTag on hold something only while inTag is true. `open` leaves out the tag
// under the cursor itself, so RoleOf(open, tagName) gives that tag's role.
struct Context {
    std::vector<std::string> open;  // elements open around the cursor, outermost first
    bool inMarkup = false;          // a comment, CDATA section, processing instruction or DOCTYPE
    bool inTag = false;             // a start tag or end tag
    bool endTag = false;
    std::size_t tagBegin = 0;  // its '<'
    std::string tagName;
    bool onTagName = false;  // the cursor on the name (or right behind '<')
    bool inValue = false;    // inside a quoted attribute value
    std::string attribute;   // the attribute name under the cursor
    // Names written behind the cursor are recorded too, so that completion does not offer them a
    // second time.
    std::vector<std::string> attributesWritten;
};

// Scans a tag from its '<' to its '>' (or the text's end); the cursor's place in it.
void ScanTag(const std::string& text, std::size_t begin, std::size_t cursor, Context& context,
             std::size_t& end) {
    std::size_t p = begin + 1;
    if (p < text.size() && text[p] == '/') ++p;
    const std::size_t name = p;
    while (p < text.size() && IsNameByte(text[p])) ++p;
    context.tagName = text.substr(name, p - name);
    // Both ends count: with "<abc" at offset 0, cursors 1 to 4 are on the name, the last being
    // where the cursor stands while the name is typed.
    context.onTagName = cursor >= begin + 1 && cursor <= p;
    char quote = 0;
    std::size_t word = std::string::npos;
    // A '>' inside quotes is part of the value and does not end the tag.
    for (; p < text.size() && (quote != 0 || text[p] != '>'); ++p) {
        const char c = text[p];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
                // Only quotes before the cursor change inValue, so after the scan it holds the
                // state at the cursor. In `<v a="x">` the quotes are at 5 and 7: cursors 6 and 7
                // are inside the value, 5 and 8 are not.
                if (p < cursor) context.inValue = false;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            if (p < cursor) context.inValue = true;
            continue;
        }
        if (IsNameByte(c)) {
            if (word == std::string::npos) word = p;
            continue;
        }
        if (word != std::string::npos) {
            const std::string attribute = text.substr(word, p - word);
            context.attributesWritten.push_back(attribute);
            // Here too the place right behind the last letter still belongs to the name, so in `<v
            // a="x">` cursors 3 and 4 are both on `a`.
            if (cursor >= word && cursor <= p) context.attribute = attribute;
            word = std::string::npos;
        }
    }
    // One past the '>', or the text's size when the tag is not closed; ContextAt tells the two
    // apart.
    end = p < text.size() ? p + 1 : p;
}

// The scan starts at the beginning of the text each time, so its cost grows with the cursor's
// offset. It needs no parse and accepts mismatched tags.
Context ContextAt(const std::string& text, std::size_t cursor) {
    Context context;
    std::size_t i = 0;
    const auto skip = [&](const char* close) {
        const std::size_t end = text.find(close, i);
        // A closing mark that is absent or ends past the cursor means the cursor is inside the
        // markup. One that ends exactly at the cursor leaves it outside.
        if (end == std::string::npos || end + std::strlen(close) > cursor) {
            context.inMarkup = true;
            return false;
        }
        i = end + std::strlen(close);
        return true;
    };
    while (i < cursor) {
        const std::size_t lt = text.find('<', i);
        // A '<' at the cursor or behind it does not count: right before a tag, the cursor is still
        // in the content around it.
        if (lt == std::string::npos || lt >= cursor) break;
        i = lt;
        // The order of these tests matters: "<!" also matches the start of a comment and of a
        // CDATA section, so the longer openings come first.
        if (text.compare(i, 4, "<!--") == 0) {
            if (!skip("-->")) return context;
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            if (!skip("]]>")) return context;
        } else if (text.compare(i, 2, "<?") == 0) {
            if (!skip("?>")) return context;
        } else if (text.compare(i, 2, "<!") == 0) {
            // A DOCTYPE with an internal subset holds declarations with their own '>', so a '['
            // before the first '>' means that it ends at "]>".
            const std::size_t bracket = text.find('[', i);
            const std::size_t close = text.find('>', i);
            if (bracket != std::string::npos && bracket < close) {
                if (!skip("]>")) return context;
            } else if (!skip(">")) {
                return context;
            }
        } else {
            // The tag is scanned into a Context of its own, so that one lying wholly before the
            // cursor leaves nothing behind but its effect on `open`.
            Context tag;
            std::size_t end = 0;
            ScanTag(text, i, cursor, tag, end);
            const bool isEnd = text.compare(i, 2, "</") == 0;
            // For "<a>", end is 3: cursor 2 is in the tag and cursor 3 behind it. A last tag
            // without '>' ends at the text's size, which the cursor may equal, so it needs the
            // second test.
            if (end > cursor || (end == text.size() && text.back() != '>')) {
                tag.open = context.open;
                tag.inTag = true;
                tag.endTag = isEnd;
                tag.tagBegin = i;
                // The element being closed is taken off, so `open` holds the elements around it
                // just as for a start tag.
                if (isEnd && !tag.open.empty()) tag.open.pop_back();
                return tag;
            }
            if (isEnd) {
                // Names are not compared: an end tag closes the innermost open element, and one
                // with nothing open is passed over.
                if (!context.open.empty()) context.open.pop_back();
            } else if (end < 2 || text[end - 2] != '/') {
                // A '/' right before the '>' closes the element at once: "<a/>" has end 4 and the
                // slash at 2, so nothing is pushed.
                context.open.push_back(tag.tagName);
            }
            i = end;
        }
    }
    return context;
}

// ---- Hover ----

std::string AttributeNote(Role role, const std::string& name) {
    // kOther does not tell a strength's child from other deep elements, so the length attribute
    // gets its note on all of them.
    if ((role == Role::kVibrator) || (role == Role::kAWave && name == kel::kWaveNumAttribute) ||
        (role == Role::kOther && name == kel::kLengthAttribute)) {
        return Note(Notes().attributes, name);
    }
    return "";
}

std::string ElementNote(const Context& context, Role role) {
    const SchemaNotes& notes = Notes();
    switch (role) {
        case Role::kRoot:
            // The first two levels are looked up under fixed names, not the name typed, because
            // RoleOf goes by depth there.
            return Note(notes.elements, "vibrators");
        case Role::kVibrator:
            return Note(notes.elements, "vibrator");
        case Role::kLra:
        case Role::kBoundary:
        case Role::kAWave:
        case Role::kStrength:
            return Note(notes.elements, context.tagName);
        case Role::kOther:
            break;
    }
    // The last open element is the parent and those before it are its surroundings. The test for
    // empty keeps back() from being called on an empty vector.
    const Role parent =
            context.open.empty()
                    ? Role::kRoot
                    : RoleOf(std::vector<std::string>(context.open.begin(), context.open.end() - 1),
                             context.open.back());
    if (parent == Role::kLra) {
        return "An LRA parameter, keyed by its name. " + Note(notes.types, "numberText");
    }
    if (parent == Role::kBoundary) {
        return "A boundary list, keyed by its name. " + Note(notes.types, "numberListText");
    }
    // Whatever stands inside a strength is described as a wave, even under another name.
    if (parent == Role::kStrength) return Note(notes.elements, "wave");
    if (parent == Role::kAWave) return Note(notes.elements, context.tagName);
    return "";
}

}  // namespace

// Joins up to two kinds of text: the schema's note on the name under the cursor, then a paragraph
// for each diagnostic that covers the offset. With neither, the result is JSON null.
Json Hover(const Document& document, std::size_t offset) {
    const std::string& text = document.parsed.text;
    std::string value;
    const Context context = ContextAt(text, offset);
    if (context.inTag && !context.inValue) {
        const Role role = RoleOf(context.open, context.tagName);
        std::string note;
        std::string title;
        if (context.onTagName) {
            note = ElementNote(context, role);
            title = "<" + context.tagName + ">";
        } else if (!context.attribute.empty()) {
            note = AttributeNote(role, context.attribute);
            title = context.attribute;
        }
        if (!note.empty()) value = "**" + title + "**: " + note;
    }
    for (const Diagnostic& d : document.diagnostics) {
        const Json range = DiagnosticRange(document, d);
        const std::size_t begin = OffsetOf(document, range["start"]);
        const std::size_t end = OffsetOf(document, range["end"]);
        // The end is included, so a diagnostic with an empty range can still be hovered at its one
        // position.
        if (offset < begin || offset > end) continue;
        const CheckInfo* check = FindCheck(d.check);
        if (check == nullptr) continue;
        if (!value.empty()) value += "\n\n";
        value += "**" + d.check + "** (" + SeverityName(d.severity) + "): " + check->description;
    }
    if (value.empty()) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", value}}}};
}

// ---- Completion ----

namespace {

Json Item(const std::string& label, int kind, const std::string& documentation,
          const std::string& insert) {
    Json item = {{"label", label}, {"kind", kind}, {"insertText", insert}};
    if (!documentation.empty()) item["documentation"] = documentation;
    return item;
}

constexpr int kPropertyItem = 10;
constexpr int kModuleItem = 9;

}  // namespace

// Offers every name that fits the place, without filtering by the letters already typed. The
// result is an array in every case, empty where nothing fits.
Json Completion(const Document& document, std::size_t offset) {
    const std::string& text = document.parsed.text;
    const Context context = ContextAt(text, offset);
    Json items = Json::array();
    if (context.inMarkup || context.inValue || context.endTag) return items;
    const SchemaNotes& notes = Notes();
    if (context.inTag && !context.onTagName) {
        const Role role = RoleOf(context.open, context.tagName);
        std::vector<const char*> names;
        if (role == Role::kVibrator) {
            for (const kel::AttributeRow& row : kel::kAttributes) names.push_back(row.name);
        } else if (role == Role::kAWave) {
            names.push_back(kel::kWaveNumAttribute);
        } else if (!context.open.empty() &&
                   RoleOf(std::vector<std::string>(context.open.begin(), context.open.end() - 1),
                          context.open.back()) == Role::kStrength) {
            names.push_back(kel::kLengthAttribute);
        }
        for (const char* name : names) {
            const auto& written = context.attributesWritten;
            // An attribute may stand only once in a tag, so written ones are left out, except the
            // one under the cursor, which is the one being edited.
            if (std::find(written.begin(), written.end(), name) != written.end() &&
                context.attribute != name) {
                continue;
            }
            items.push_back(Item(name, kPropertyItem, Note(notes.attributes, name),
                                 std::string(name) + "=\"\""));
        }
        return items;
    }
    // An element name: after '<', or anywhere in an element's content.
    const bool afterOpen = context.inTag;
    // On a tag name, `open` excludes that tag; in content, its last entry is the element around
    // the cursor. Either way the last entry is the parent of what is typed. With nothing open, no
    // name is offered.
    const Role parent =
            context.open.empty()
                    ? Role::kOther
                    : RoleOf(std::vector<std::string>(context.open.begin(), context.open.end() - 1),
                             context.open.back());
    std::vector<const char*> names;
    if (parent == Role::kVibrator) {
        names = {kel::kLraSection, kel::kBoundarySection, kel::kAWaveSection};
    } else if (parent == Role::kAWave) {
        names.push_back(kel::kAWaveFreqElement);
        for (const kel::StrengthSlotName& slot : kel::kStrengthSlots) names.push_back(slot.name);
    }
    for (const char* name : names) {
        // Behind '<' the bare name is enough; in content the whole start tag is inserted, without
        // an end tag.
        const std::string insert = afterOpen ? name : "<" + std::string(name) + ">";
        items.push_back(Item(name, kModuleItem, Note(notes.elements, name), insert));
    }
    return items;
}

// ---- Code actions ----

namespace {

// Takes byte offsets into the current text; equal offsets make an insertion.
Json Edit(const Document& document, std::size_t begin, std::size_t end, const std::string& text) {
    return {{"range", {{"start", PositionOf(document, begin)}, {"end", PositionOf(document, end)}}},
            {"newText", text}};
}

Json Action(const Document& document, const std::string& title, const Diagnostic& d,
            const Json& range, Json edits, bool preferred) {
    // The protocol's severities are 1 for an error and 2 for a warning. The diagnostic is repeated
    // in the action so that the editor can tie the two together.
    Json diagnostic = {{"range", range},
                       {"severity", d.severity == Severity::kError ? 1 : 2},
                       {"code", d.check},
                       {"source", "vibdesc lint"},
                       {"message", d.message}};
    Json action = {{"title", title},
                   {"kind", "quickfix"},
                   {"diagnostics", {diagnostic}},
                   {"edit", {{"changes", {{document.uri, std::move(edits)}}}}}};
    if (preferred) action["isPreferred"] = true;
    return action;
}

// The element that starts at byte `begin`, from the parse.
const xmlNode* ElementAt(const ParsedFile& file, std::size_t begin) {
    // A linear search over the spans; the type test passes over other nodes that may begin at the
    // same byte.
    for (const auto& entry : file.spans) {
        if (entry.second.begin == begin && entry.first->type == XML_ELEMENT_NODE)
            return entry.first;
    }
    return nullptr;
}

// A name lint found a near miss of: the known name it surely means, with the edits.
bool NameFix(const Document& document, std::size_t at, std::string& title, Json& edits) {
    // `at` is either an element's '<' or the first byte of an attribute's name, and the byte there
    // decides which. `title` and `edits` may be filled even when the result is false, so they
    // count only on true.
    const std::string& text = document.parsed.text;
    const bool element = at < text.size() && text[at] == '<';
    const std::size_t begin = element ? at + 1 : at;
    std::size_t end = begin;
    while (end < text.size() && IsNameByte(text[end])) ++end;
    const std::string name = text.substr(begin, end - begin);
    if (name.empty()) return false;
    // ContextAt ignores a '<' at the cursor itself, so for an element it is asked one byte further
    // on, inside the tag.
    const Context context = ContextAt(text, element ? at + 1 : at);
    std::vector<const char*> known;
    Role role = Role::kOther;
    if (element) {
        // An element's possible names depend on its parent's role, an attribute's on the role of
        // the element that carries it.
        role = context.open.empty() ? Role::kOther
                                    : RoleOf(std::vector<std::string>(context.open.begin(),
                                                                      context.open.end() - 1),
                                             context.open.back());
        if (role == Role::kVibrator) {
            known = {kel::kLraSection, kel::kBoundarySection, kel::kAWaveSection};
        } else if (role == Role::kAWave) {
            known.push_back(kel::kAWaveFreqElement);
            for (const kel::StrengthSlotName& slot : kel::kStrengthSlots)
                known.push_back(slot.name);
        }
    } else {
        role = RoleOf(context.open, context.tagName);
        if (role == Role::kVibrator) {
            for (const kel::AttributeRow& row : kel::kAttributes) known.push_back(row.name);
        } else if (role == Role::kAWave) {
            known.push_back(kel::kWaveNumAttribute);
        } else {
            known.push_back(kel::kLengthAttribute);
        }
    }
    bool caseOnly = false;
    const std::vector<const char*> meant = MeantNames(name.c_str(), known, caseOnly);
    // With several candidates the choice would be a guess, so only a single one becomes a fix.
    if (meant.size() != 1) return false;
    title = "Change '" + name + "' to '" + meant[0] + "'";
    edits = Json::array({Edit(document, begin, end, meant[0])});
    if (element) {
        const xmlNode* node = ElementAt(document.parsed, at);
        if (node == nullptr) return false;
        const NodeSpan& span = document.parsed.spans.at(node);
        const bool selfClosing = span.contentBegin == span.end;
        if (!selfClosing) {
            // Renaming the start tag alone would leave the file ill-formed. The last "</" in the
            // element's span is its own end tag, since those of its children come earlier; if the
            // name there differs, no fix is offered.
            const std::size_t close = text.rfind("</", span.end - 1);
            if (close == std::string::npos || close < span.contentBegin ||
                text.compare(close + 2, name.size(), name) != 0) {
                return false;
            }
            // Both edits refer to the text before any change, so the second needs no shift for the
            // first one's difference in length.
            edits.push_back(Edit(document, close + 2, close + 2 + name.size(), meant[0]));
        }
    }
    return true;
}

// Changes ASCII letters only, independent of the locale; the length stays the same.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// A flag value that lint says is meant as `true` or `false`: the value's bytes and its word.
bool FlagFix(const Document& document, std::size_t at, bool readAsFalse, std::string& title,
             Json& edits) {
    const std::string& text = document.parsed.text;
    if (at > text.size()) return false;
    // Looks backwards from the byte before `at` for the opening quote. In `v="TRUE"` with `at` 3,
    // open is 2 and close is 7, and the value between them is replaced while the quotes stay.
    const std::size_t open = text.find_last_of("\"'", at == 0 ? 0 : at - 1);
    if (open == std::string::npos) return false;
    const std::size_t close = text.find(text[open], open + 1);
    // A closing quote before `at` means that `at` lies outside the quoted value.
    if (close == std::string::npos || close < at) return false;
    const std::string value = text.substr(open + 1, close - open - 1);
    std::string word = std::string(Trim(Lower(value)));
    std::string meant;
    // Two cases: a value that looks true but is read as false becomes "true"; otherwise an odd
    // spelling of false becomes "false". Other words, such as "yes", get no fix.
    if (readAsFalse && (word == "true" || word == "1")) meant = "true";
    if (!readAsFalse && (word == "false" || word == "0" || word == "no")) meant = "false";
    if (meant.empty()) return false;
    title = "Change \"" + value + "\" to \"" + meant + "\"";
    edits = Json::array({Edit(document, open + 1, close, meant)});
    return true;
}

// The element of the diagnostic's vibrator, by its index among the root's elements.
const xmlNode* Vibrator(const ParsedFile& file, int index) {
    if (!file.doc || index < 0) return nullptr;
    const xmlNode* root = xmlDocGetRootElement(file.doc.get());
    int i = 0;
    for (const xmlNode* n = root != nullptr ? root->children : nullptr; n != nullptr; n = n->next) {
        // Text and comments between the vibrators take no index.
        if (n->type != XML_ELEMENT_NODE) continue;
        if (i++ == index) return n;
    }
    return nullptr;
}

}  // namespace

Json CodeActions(const Document& document, std::size_t begin, std::size_t end) {
    Json actions = Json::array();
    const ParsedFile& file = document.parsed;
    for (const Diagnostic& d : document.diagnostics) {
        const Json range = DiagnosticRange(document, d);
        const std::size_t from = OffsetOf(document, range["start"]);
        const std::size_t to = OffsetOf(document, range["end"]);
        // Ranges that merely touch count as overlapping, so a bare cursor at the edge of a
        // diagnostic still gets its actions.
        if (to < begin || from > end) continue;
        std::string title;
        Json edits;
        const bool fixed = ((d.check == "name-case" || d.check == "misspelt-name") &&
                            NameFix(document, from, title, edits)) ||
                           ((d.check == "flag-read-as-false" || d.check == "flag-spelling") &&
                            FlagFix(document, from, d.check == "flag-read-as-false", title, edits));
        if (fixed) actions.push_back(Action(document, title, d, range, edits, true));

        const xmlNode* vibrator = Vibrator(file, d.vibrator);
        const auto span = vibrator != nullptr ? file.spans.find(vibrator) : file.spans.end();
        // Without a known place for the vibrator there is nowhere to put the comment; a fix
        // already added above stays.
        if (span == file.spans.end() || span->second.begin == NodeSpan::kUnknown) continue;
        // The comment takes a line of its own, indented and ended as the vibrator's line is.
        const std::size_t at = span->second.begin;
        const std::size_t line = LineOf(document, at);
        const std::size_t lineStart = LineStart(document, line);
        const std::string lineEnd = LineEndAt(document, line);
        std::string indent = file.text.substr(lineStart, at - lineStart);
        // Behind another element on its line, the comment would be that element's: it gets a
        // line of its own.
        const bool ownLine = Trim(indent).empty();
        if (!ownLine) indent.clear();
        // The insertion goes right before the vibrator's '<', behind its indentation. With two
        // spaces there, the comment takes those two, and the copy after lineEnd indents the
        // vibrator again.
        const std::string comment = (ownLine ? "" : lineEnd) +
                                    "<!-- vibdesc-lint: disable=" + d.check + " -->" + lineEnd +
                                    indent;
        // Not marked as preferred, unlike a fix: it hides the finding and leaves the text as it
        // is.
        actions.push_back(Action(document, "Disable " + d.check + " for this vibrator", d, range,
                                 Json::array({Edit(document, at, at, comment)}), false));
    }
    return actions;
}

}  // namespace vibdesc
