/*
 * Builds both outputs by appending to a string, in the order the changes come in. For JSON, each
 * change's path is escaped token by token into one pointer, and a change that carries a list of
 * numbers gets a nested object with its lengths, edits and largest difference. Both formats put
 * the vibrator's label before the same text, so a JSON reader sees the line a person would.
 * Nothing is kept between calls.
 */
#include "diff/changes_format.h"

#include "core/json_text.h"
#include "core/number_text.h"

namespace vibdesc {

std::string ChangesText(const std::vector<Change>& changes) {
    std::string out;
    for (const Change& change : changes) out += change.vibrator + ": " + change.text + "\n";
    return out;
}

namespace {

// One reference token of a JSON Pointer.
std::string PointerToken(const std::string& name) {
    // One pass over the original name keeps the tilde of an escaped slash from being escaped
    // again: "a/b~c" becomes "a~1b~0c".
    std::string token;
    for (const char c : name) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

std::string NumbersJson(const NumbersDiff& diff, ChangeKind kind) {
    std::string out = "{";
    // An added list has no old length and a removed one no new length; a changed list has both,
    // with the comma between them.
    if (kind != ChangeKind::kAdded) out += "\"oldLength\": " + std::to_string(diff.oldSize);
    if (kind == ChangeKind::kChanged) out += ", ";
    if (kind != ChangeKind::kRemoved) out += "\"newLength\": " + std::to_string(diff.newSize);
    // Edits are listed only for an aligned diff; otherwise the lengths and the "differ" count
    // still describe the change.
    if (kind == ChangeKind::kChanged && diff.aligned) {
        out += ", \"edits\": [";
        for (size_t i = 0; i < diff.edits.size(); ++i) {
            const NumberEdit& edit = diff.edits[i];
            out += i == 0 ? "{" : ", {";
            if (edit.kind == NumberEdit::kRemoved) {
                out += "\"change\": \"removed\", \"oldIndex\": " + std::to_string(edit.oldIndex) +
                       ", \"old\": " + JsonNumber(edit.oldValue);
            } else if (edit.kind == NumberEdit::kAdded) {
                out += "\"change\": \"added\", \"newIndex\": " + std::to_string(edit.newIndex) +
                       ", \"new\": " + JsonNumber(edit.newValue);
            } else {
                out += "\"change\": \"changed\", \"oldIndex\": " + std::to_string(edit.oldIndex) +
                       ", \"newIndex\": " + std::to_string(edit.newIndex) +
                       ", \"old\": " + JsonNumber(edit.oldValue) +
                       ", \"new\": " + JsonNumber(edit.newValue);
            }
            out += "}";
        }
        out += "]";
    }
    if (kind == ChangeKind::kChanged) {
        out += ", \"differ\": " + std::to_string(diff.differ);
        if (diff.differ > 0) {
            const std::string delta = DifferenceText(diff.oldAtMax, diff.newAtMax);
            // JSON has no literal for infinity or NaN, so those go out as quoted strings: 3e38
            // against -3e38 gives "inf" in quotes, while 0.5 against 0.531 gives a bare 0.031.
            const bool finite = delta != "inf" && delta != "nan";
            out += ", \"maxAbsDelta\": " + (finite ? delta : "\"" + delta + "\"") +
                   ", \"maxAt\": " + std::to_string(diff.maxAt) +
                   ", \"oldAtMax\": " + JsonNumber(diff.oldAtMax) +
                   ", \"newAtMax\": " + JsonNumber(diff.newAtMax);
        }
    }
    return out + "}";
}

}  // namespace

std::string ChangesJson(const std::vector<Change>& changes) {
    if (changes.empty()) return "[]\n";
    std::string out = "[";
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        // Separators are added after each token is escaped, so a slash inside a label cannot split
        // it: label "A/B" with path "x", "0" gives "/A~1B/x/0".
        std::string pointer = "/" + PointerToken(change.vibrator);
        for (const std::string& token : change.path) pointer += "/" + PointerToken(token);
        out += i == 0 ? "\n  {" : ",\n  {";
        out += "\"path\": " + JsonString(pointer);
        out += ", \"vibrator\": " + JsonString(change.type);
        out += ", \"occurrence\": " + std::to_string(change.occurrence);
        out += std::string(", \"change\": \"") + ChangeKindName(change.kind) + "\"";
        if (change.kind == ChangeKind::kMoved) {
            out += ", \"oldIndex\": " + std::to_string(change.oldIndex) +
                   ", \"newIndex\": " + std::to_string(change.newIndex);
        }
        // These strings are inserted as they stand, so they must already be JSON; an empty one
        // leaves its member out.
        if (!change.oldJson.empty()) out += ", \"old\": " + change.oldJson;
        if (!change.newJson.empty()) out += ", \"new\": " + change.newJson;
        if (change.numbers) out += ", \"numbers\": " + NumbersJson(*change.numbers, change.kind);
        out += ", \"text\": " + JsonString(change.vibrator + ": " + change.text);
        out += "}";
    }
    return out + "\n]\n";
}

}  // namespace vibdesc
