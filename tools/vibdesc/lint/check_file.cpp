// Lint's checks of a whole file: whether libxml2 gives a document, the vibrator elements that the
// library reads and the one where it stops, TYPE across the files of a run, and the file's own
// suppressions.
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>

#include "core/read_file.h"
#include "core/xml_reason.h"
#include "lint/rules.h"
#include "reader/description_schema.h"
#include "reader/xml.h"

namespace vibdesc {
namespace {

using kel::AsChars;

constexpr char kMarker[] = "vibdesc-lint:";

// One check that a comment turns off, for the whole file or for one vibrator element, where the
// comment stands, and whether it turned anything off.
struct Suppression {
    std::string check;
    int vibrator = -1;  // -1: the whole file
    Location where;
    bool used = false;
};
using Suppressions = std::vector<Suppression>;

bool Suppressed(Suppressions& suppressions, const Diagnostic& d) {
    bool suppressed = false;
    for (Suppression& s : suppressions) {
        if (s.check == d.check && (s.vibrator < 0 || s.vibrator == d.vibrator)) {
            s.used = true;
            suppressed = true;
        }
    }
    return suppressed;
}

std::vector<const char*> CheckNames() {
    std::vector<const char*> names;
    for (std::size_t i = 0; i < kCheckCount; ++i) names.push_back(kChecks[i].name);
    return names;
}

// Reads "vibdesc-lint: disable=a,b disable-file=c - why" from a comment where the library reads
// nothing; what follows a lone "-" is the author's reason, for the reader of the file (XML allows
// no "--" inside a comment). `covered` is the index of the vibrator element that its disable=
// covers, or -1.
void ReadSuppression(Lint& lint, const xmlNode* comment, int covered, Suppressions& suppressions) {
    const std::string_view text = AsChars(comment->content);
    const std::size_t marker = text.find(kMarker);
    if (marker == std::string_view::npos) return;
    const Location where = Locate(lint.file, comment);
    std::string_view rest = text.substr(marker + std::strlen(kMarker));
    while (!(rest = Trim(rest)).empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsCSpace(rest[end])) ++end;
        const std::string_view directive = rest.substr(0, end);
        rest.remove_prefix(end);
        if (directive == "-") break;  // the reason
        const std::size_t equals = directive.find('=');
        const std::string_view key = directive.substr(0, equals);
        if (equals == std::string_view::npos || (key != "disable" && key != "disable-file")) {
            Report(lint, where, "bad-suppression",
                   "unknown directive " + Quote(directive) +
                           " in a vibdesc-lint comment: write disable=CHECK,... for a vibrator "
                           "element or disable-file=CHECK,... for the whole file");
            continue;
        }
        const bool wholeFile = key == "disable-file";
        if (!wholeFile && covered < 0) {
            Report(lint, where, "bad-suppression",
                   "no vibrator element follows this vibdesc-lint comment: its disable= turns "
                   "nothing off");
            continue;
        }
        std::string_view names = directive.substr(equals + 1);
        while (!names.empty()) {
            const std::size_t comma = names.find(',');
            const std::string name(names.substr(0, comma));
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
            if (FindCheck(name) == nullptr) {
                bool caseOnly = false;
                const std::vector<const char*> meant =
                        MeantNames(name.c_str(), CheckNames(), caseOnly);
                Report(lint, where, "bad-suppression",
                       "vibdesc-lint comment names no check " + Quote(name) +
                               (meant.empty() ? std::string(" ('vibdesc lint --list-checks' "
                                                            "lists them)")
                                              : "; did you mean " + Alternatives(meant) + "?"));
                continue;
            }
            suppressions.push_back({name, wholeFile ? -1 : covered, where});
        }
    }
}

// A vibdesc-lint comment inside a vibrator element: there the library reads comments as data (in
// a section or a strength element) or passes over them, so none is honoured.
void CheckMisplacedSuppressions(Lint& lint, const xmlNode* node) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_COMMENT_NODE && child->content != nullptr &&
            std::strstr(AsChars(child->content), kMarker) != nullptr) {
            Report(lint, Locate(lint.file, child), "bad-suppression",
                   "a vibdesc-lint comment inside " + Name(node) +
                           " is not honoured: put it before the vibrator element or behind its "
                           "end on the same line, where the library reads nothing");
        }
        if (child->type == XML_ELEMENT_NODE) CheckMisplacedSuppressions(lint, child);
    }
}

// The same TYPE twice: a caller that looks a vibrator up by its type finds only one of them.
void CheckDuplicateType(Lint& lint, const xmlNode* vibrator, LintRun& run) {
    const kel::AttributeText type(vibrator, kel::kAttributes[0].name);
    if (!type) return;
    const Location where = LocateAttribute(
            lint.file, vibrator, xmlHasProp(vibrator, kel::AsXml(kel::kAttributes[0].name)));
    const auto [seen, first] =
            run.types.emplace(type.get(), LintRun::Seen{lint.file.name, where.line});
    if (first) return;
    const std::string place = seen->second.file == lint.file.name
                                      ? "line " + std::to_string(seen->second.line)
                                      : seen->second.file + ":" + std::to_string(seen->second.line);
    Report(lint, where, "duplicate-type",
           "TYPE " + Quote(type.get()) + " of " + Name(vibrator) + " is also the TYPE of the " +
                   "vibrator at " + place + ": a caller that looks it up finds only one of them");
}

// Whether the node that ends at `end` ends on the line of `begin`, as far as both are known.
bool OnOneLine(const ParsedFile& file, std::size_t end, const Location& begin) {
    if (end == NodeSpan::kUnknown || end == 0 || begin.offset == Location::kUnknown) return false;
    return LocateOffset(file, end - 1).line == begin.line;
}

bool EarlierPlace(const Diagnostic& a, const Diagnostic& b) {
    if (a.where.line != b.where.line) return a.where.line < b.where.line;
    return a.where.column < b.where.column;
}

}  // namespace

std::vector<Diagnostic> LintParsedFile(const ParsedFile& file, LintRun* run) {
    std::vector<Diagnostic> diagnostics;
    Lint lint{file, diagnostics};
    if (!file.doc) {
        // libxml2 refuses the whole file, and the library reads nothing from it.
        for (const XmlMessage& message : file.messages) {
            const std::string reason = XmlReason(message.text);
            Report(lint, message.where, "xml-syntax",
                   diagnostics.empty() ? reason + " (the library reads nothing from this file)"
                                       : reason);
        }
        if (diagnostics.empty()) {
            Report(lint, Location(), "xml-syntax", "libxml2 refuses the file without saying why");
        }
        return diagnostics;
    }
    for (const XmlMessage& message : file.messages) {
        Report(lint, message.where, "xml-warning", XmlReason(message.text));
    }
    const xmlNode* root = xmlDocGetRootElement(file.doc.get());
    if (root == nullptr) return diagnostics;
    // The library reads the root's element children as vibrators and passes over the rest.
    std::vector<const xmlNode*> vibrators;
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) vibrators.push_back(child);
    }
    if (vibrators.empty()) {
        Report(lint, Locate(file, root), "no-vibrators",
               "root element " + Name(root) + " holds no vibrator element: no record is read");
    }

    // Suppressions stand where the library reads nothing: around the root element, or between
    // vibrator elements.
    Suppressions suppressions;
    bool beforeRoot = true;
    for (const xmlNode* node = file.doc->children; node != nullptr; node = node->next) {
        if (node == root) beforeRoot = false;
        if (node->type == XML_COMMENT_NODE) {
            ReadSuppression(lint, node, beforeRoot && !vibrators.empty() ? 0 : -1, suppressions);
        }
    }
    // A comment covers the next vibrator element, or the one it trails, as a trailing comment
    // covers its line in other linters: behind that one on the line where it ends (with nothing
    // but comments between), and with no vibrator element starting on the line where the
    // comment ends. fmt keeps such a comment on its line.
    std::size_t passed = 0;  // vibrator elements before the comment
    bool behindOne = false;  // only comments that trail it since the last of them
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            ++passed;
            behindOne = true;
        } else if (child->type == XML_COMMENT_NODE) {
            behindOne = behindOne &&
                        OnOneLine(file, EndOf(file, vibrators[passed - 1]), Locate(file, child)) &&
                        (passed == vibrators.size() ||
                         !OnOneLine(file, EndOf(file, child), Locate(file, vibrators[passed])));
            const std::size_t covered = behindOne ? passed - 1 : passed;
            ReadSuppression(lint, child, covered < vibrators.size() ? int(covered) : -1,
                            suppressions);
        } else {
            behindOne = false;
        }
    }

    LintRun own;
    LintRun& types = run != nullptr ? *run : own;
    for (std::size_t i = 0; i < vibrators.size(); ++i) {
        lint.vibrator = static_cast<int>(i);
        CheckMisplacedSuppressions(lint, vibrators[i]);
        if (!kel::AttributeText(vibrators[i], kel::kAttributes[0].name)) {
            // Reading stops here: nothing of this element or of a later one is read.
            CheckRefusedVibrator(lint, vibrators[i], vibrators.size() - i - 1);
            for (std::size_t later = i + 1; later < vibrators.size(); ++later) {
                lint.vibrator = static_cast<int>(later);
                CheckMisplacedSuppressions(lint, vibrators[later]);
            }
            break;
        }
        CheckVibrator(lint, vibrators[i]);
        CheckDuplicateType(lint, vibrators[i], types);
    }
    for (Diagnostic& d : diagnostics) d.suppressed = Suppressed(suppressions, d);
    diagnostics.erase(std::remove_if(diagnostics.begin(), diagnostics.end(),
                                     [](const Diagnostic& d) {
                                         return d.suppressed && !FindCheck(d.check)->breaksReading;
                                     }),
                      diagnostics.end());
    // A suppression that turns nothing off hides the next real finding of its check, or is left
    // from a fix: either way it should go.
    lint.vibrator = -1;
    for (const Suppression& s : suppressions) {
        if (s.used) continue;
        Report(lint, s.where, "unused-suppression",
               "this vibdesc-lint comment turns off '" + s.check + "' " +
                       (s.vibrator < 0 ? std::string("for the whole file")
                                       : "for vibrator element " + std::to_string(s.vibrator + 1)) +
                       ", which reports nothing there: remove it");
    }
    std::stable_sort(diagnostics.begin(), diagnostics.end(), EarlierPlace);
    return diagnostics;
}

bool ReadAndLintFile(const std::string& path, const std::string& name, ParsedFile& file,
                     std::vector<Diagnostic>& diagnostics, std::string& ioError, LintRun* run) {
    ioError = WhyUnreadable(path);
    if (!ioError.empty() || !ParseDescriptionFile(path, file, ioError)) return false;
    file.name = name;
    diagnostics = LintParsedFile(file, run);
    return true;
}

bool LintBytes(std::string bytes, const std::string& name, ParsedFile& file,
               std::vector<Diagnostic>& diagnostics, std::string& ioError, LintRun* run) {
    ioError = WhyBytesUnreadable(bytes);
    if (!ioError.empty()) {
        file.text = std::move(bytes);
        return false;
    }
    if (!ParseDescriptionBytes(std::move(bytes), name, file, ioError)) return false;
    diagnostics = LintParsedFile(file, run);
    return true;
}

bool LintFile(const std::string& path, std::vector<Diagnostic>& diagnostics, std::string& ioError,
              LintRun* run, std::string* text) {
    ParsedFile file;
    if (!ReadAndLintFile(path, DisplayName(path), file, diagnostics, ioError, run)) return false;
    // The lines as the parser reads them: in UTF-8, as the messages are written.
    if (text != nullptr) *text = std::move(file.converted ? file.convertedText : file.text);
    return true;
}

}  // namespace vibdesc
