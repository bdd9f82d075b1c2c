/*
 * Finds likely intended names in two passes: a match that ignores case wins outright, otherwise an
 * edit distance capped by the name's length ranks the candidates. The results are the pointers
 * held in `known`, not copies, so the strings must outlive them.
 */
#include "core/near_names.h"

#include <algorithm>
#include <cstring>

namespace vibdesc {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Edits (insert, delete, replace, swap of neighbours) between a and b, case ignored, counted up
// to `limit` + 1.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit) {
    // Each insert or delete changes the length by one, so the length gap is a lower bound on the
    // distance and the table can be skipped.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) {
        return limit + 1;
    }
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours counts as one edit, not two replacements: "tpye" is 1 from
            // "type".
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
                Lower(a[i - 2]) == Lower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return std::min(d[a.size()][b.size()], limit + 1);
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::vector<const char*> MeantNames(const char* name, const std::vector<const char*>& known,
                                    bool& caseOnly) {
    caseOnly = false;
    for (const char* candidate : known) {
        if (EqualsIgnoringCase(name, candidate)) {
            caseOnly = true;
            return {candidate};
        }
    }
    // Short names are near too many others: "Fs42" is one edit from a slot, "LR" is no typo.
    const std::size_t length = std::strlen(name);
    const std::size_t limit = length >= 8 ? 2 : length >= 4 ? 1 : 0;
    std::vector<const char*> best;
    std::size_t bestDistance = limit + 1;
    for (const char* candidate : known) {
        const std::size_t distance = Distance(name, candidate, limit);
        // A closer candidate discards those gathered so far, and equals are kept in the order of
        // `known`. Distances past the limit come back as limit + 1, the starting best, so the
        // check below must exclude them.
        if (distance < bestDistance) {
            best.clear();
            bestDistance = distance;
        }
        if (distance == bestDistance && distance <= limit) best.push_back(candidate);
    }
    return best;
}

std::string Alternatives(const std::vector<const char*>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += "'" + std::string(names[i]) + "'";
    }
    return text;
}

}  // namespace vibdesc
