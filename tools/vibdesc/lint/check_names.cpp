// The checks that every layer shares: a check's report, attribute and element names that the
// library does not read, text it passes over, and number elements that hold elements.
#include <algorithm>
#include <cstring>

#include "lint/rules.h"
#include "reader/xml.h"

namespace vibdesc {

using kel::AsChars;

// Takes the severity from the check table, and a name the table lacks is reported as an error. The
// finding is only appended here: LintParsedFile applies suppressions and sorts by place once all
// checks have run.
void Report(Lint& lint, Location where, const char* check, std::string message) {
    const CheckInfo* info = FindCheck(check);
    // The current vibrator index is stamped on the finding so that a disable= comment for that
    // element can match it; the caller must set lint.vibrator before running checks on an element.
    lint.out.push_back(Diagnostic{where, info != nullptr ? info->severity : Severity::kError, check,
                                  std::move(message), lint.vibrator});
}

bool IsTextLike(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// A node without content counts as blank, like one that holds only white space.
bool IsBlank(const xmlNode* node) {
    return node->content == nullptr || Trim(AsChars(node->content)).empty();
}

// Points at the first character that is not white space, so that a finding on indented text does
// not land on the line where the indentation begins. A CDATA section is placed at its node
// instead.
Location LocateText(const Lint& lint, const xmlNode* node) {
    if (node->type != XML_TEXT_NODE) return Locate(lint.file, node);
    const char* text = node->content != nullptr ? AsChars(node->content) : "";
    const std::string_view trimmed = Trim(text);
    // The trimmed view still points into `text`, so the difference is a byte offset: "  abc" gives
    // 2.
    return LocateInText(lint.file, node, trimmed.empty() ? 0 : std::size_t(trimmed.data() - text));
}

namespace {

constexpr char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";

// The comparison is exact, so "type" does not match "TYPE" and goes on to the search for a meant
// name.
bool IsKnown(const char* name, const std::vector<const char*>& known) {
    return std::any_of(known.begin(), known.end(),
                       [name](const char* k) { return std::strcmp(name, k) == 0; });
}

// "is ignored: names are case-sensitive; did you mean 'TYPE'?"
std::string IgnoredBecause(const std::vector<const char*>& meant, bool caseOnly) {
    return std::string(" is ignored: ") +
           (caseOnly ? "names are case-sensitive" : "the library knows no such name") +
           "; did you mean " + Alternatives(meant) + "?";
}

}  // namespace

// A name close to a known one is reported whatever `warnUnknown` says; the flag only decides
// whether a name that resembles none is reported.
void CheckAttributeNames(Lint& lint, const xmlNode* element, const std::vector<const char*>& known,
                         bool warnUnknown) {
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        // xsi:noNamespaceSchemaLocation and its kin speak to schema validators, not to us.
        if (a->ns != nullptr && xmlStrEqual(a->ns->href, kel::AsXml(kSchemaInstance))) continue;
        const char* name = AsChars(a->name);
        if (IsKnown(name, known)) continue;
        const Location where = LocateAttribute(lint.file, element, a);
        bool caseOnly = false;
        const std::vector<const char*> meant = MeantNames(name, known, caseOnly);
        const std::string subject = "attribute " + Name(name) + " of " + Name(element);
        if (!meant.empty()) {
            Report(lint, where, caseOnly ? "name-case" : "misspelt-name",
                   subject + IgnoredBecause(meant, caseOnly));
        } else if (warnUnknown) {
            Report(lint, where, "unknown-attribute", subject + " is not read by the library");
        }
    }
}

// Unlike CheckAttributeNames, this does not test whether the name is known: each call reports one
// finding, so the caller must pass only children it does not recognise.
void CheckUnknownChild(Lint& lint, const xmlNode* parent, const xmlNode* child,
                       const std::vector<const char*>& known) {
    const char* name = AsChars(child->name);
    bool caseOnly = false;
    const std::vector<const char*> meant = MeantNames(name, known, caseOnly);
    const std::string subject = "element " + Name(name) + " in " + Name(parent);
    if (!meant.empty()) {
        Report(lint, Locate(lint.file, child), caseOnly ? "name-case" : "misspelt-name",
               subject + IgnoredBecause(meant, caseOnly));
    } else {
        Report(lint, Locate(lint.file, child), "unknown-element",
               subject + " is not read by the library");
    }
}

void CheckIgnoredText(Lint& lint, const xmlNode* parent, const xmlNode* child) {
    // Blank text is mere indentation between elements.
    if (!IsTextLike(child) || IsBlank(child)) return;
    Report(lint, LocateText(lint, child), "ignored-text",
           NodeKind(child) + " in " + Name(parent) + " is not read by the library");
}

// Returns true when it has reported. Looking at direct children is enough, as a deeper element
// always sits inside one of them. With <a>1<b>2</b></a> the joined text is "12".
bool CheckNested(Lint& lint, const xmlNode* element, const std::string& what, const char* text) {
    bool nested = false;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) nested = true;
    }
    if (!nested) return false;
    Report(lint, Locate(lint.file, element), "nested-element",
           what + " holds elements: it is read from all the text inside it, joined: " +
                   Quote(Trim(text)));
    return true;
}

}  // namespace vibdesc
