#include "fmt/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vibdesc {
namespace {

using Id = std::uint32_t;

// The lines of a text: split at LF, without a last empty piece behind a final LF.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::uint64_t HashLine(std::string_view line) {
    // Eight bytes at a time: lines of a description file are long runs of numbers.
    std::uint64_t h = 0x9e3779b97f4a7c15u ^ line.size();
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdu;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, line.data() + i, line.size() - i);
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53u;
    return h ^ (h >> 29);
}

// Two lines match when their ids do: one id per distinct line of either text. Returns the
// number of ids.
std::size_t NumberLines(const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after, std::vector<Id>& a,
                        std::vector<Id>& b) {
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view line;
        Id id = 0;
        bool used = false;
    };
    std::size_t size = 16;
    while (size < 2 * (before.size() + after.size())) size *= 2;
    std::vector<Slot> table(size);
    Id ids = 0;
    const auto number = [&](const std::vector<std::string_view>& lines, std::vector<Id>& out) {
        out.reserve(lines.size());
        for (const std::string_view line : lines) {
            const std::uint64_t hash = HashLine(line);
            std::size_t at = static_cast<std::size_t>(hash) & (size - 1);
            while (table[at].used && (table[at].hash != hash || table[at].line != line)) {
                at = (at + 1) & (size - 1);
            }
            if (!table[at].used) table[at] = {hash, line, ids++, true};
            out.push_back(table[at].id);
        }
    };
    number(before, a);
    number(after, b);
    return ids;
}

// A matched pair of lines, 0-based.
struct Match {
    std::size_t before;
    std::size_t after;
};

// The number of furthest-reaching points that the O(NP) search records before it gives up,
// as the diff that fmt --check printed before did: up to it, the edit script is the one that
// diff found.
constexpr std::size_t kExactBudget = 2000000;

// Wu, Manber and Myers' O(NP) search for a shortest edit script between a[0, m) and b[0, n),
// each point of each furthest-reaching path recorded, ties broken towards the diagonal above.
// Appends the matches of the path found, offset by `beforeBase` and `afterBase`, and returns
// true; returns false, appending nothing, when a round of the search ends with `budget` points
// or more recorded and the end not reached.
bool SearchOnp(const Id* a, std::size_t m, const Id* b, std::size_t n, std::size_t budget,
               std::size_t beforeBase, std::size_t afterBase, std::vector<Match>& matches) {
    // The search runs from the shorter text; equal lengths count as the second being shorter.
    const bool swapped = m >= n;
    if (swapped) {
        std::swap(a, b);
        std::swap(m, n);
    }
    const auto M = static_cast<std::int64_t>(m);
    const auto N = static_cast<std::int64_t>(n);
    const std::int64_t delta = N - M;
    const std::int64_t offset = M + 1;
    struct Point {
        std::int32_t x;
        std::int32_t y;
        std::int32_t previous;  // the index of the point before it on its path, or -1
    };
    std::vector<Point> points;
    std::vector<std::int32_t> fp(static_cast<std::size_t>(M + N + 3), -1);
    std::vector<std::int32_t> path(static_cast<std::size_t>(M + N + 3), -1);
    const auto snake = [&](std::int64_t k) {
        const std::size_t at = static_cast<std::size_t>(k + offset);
        const std::int64_t above = std::int64_t{fp[at - 1]} + 1;
        const std::int64_t below = fp[at + 1];
        const std::int32_t previous = above > below ? path[at - 1] : path[at + 1];
        std::int64_t y = std::max(above, below);
        std::int64_t x = y - k;
        while (x < M && y < N && a[x] == b[y]) {
            ++x;
            ++y;
        }
        path[at] = static_cast<std::int32_t>(points.size());
        points.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), previous});
        fp[at] = static_cast<std::int32_t>(y);
    };
    for (std::int64_t p = 0;; ++p) {
        for (std::int64_t k = -p; k <= delta - 1; ++k) snake(k);
        for (std::int64_t k = delta + p; k >= delta + 1; --k) snake(k);
        snake(delta);
        if (fp[static_cast<std::size_t>(delta + offset)] == N) break;
        if (points.size() >= budget) return false;
    }
    std::vector<std::int32_t> chain;
    for (std::int32_t r = path[static_cast<std::size_t>(delta + offset)]; r != -1;
         r = points[static_cast<std::size_t>(r)].previous) {
        chain.push_back(r);
    }
    // From one point to the next: the one step between their diagonals, then the matches.
    std::int64_t px = 0;
    std::int64_t py = 0;
    for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
        const Point& to = points[static_cast<std::size_t>(*i)];
        while (px < to.x || py < to.y) {
            if (to.y - to.x > py - px) {
                ++py;
            } else if (to.y - to.x < py - px) {
                ++px;
            } else {
                const auto x = static_cast<std::size_t>(px);
                const auto y = static_cast<std::size_t>(py);
                matches.push_back(swapped ? Match{beforeBase + y, afterBase + x}
                                          : Match{beforeBase + x, afterBase + y});
                ++px;
                ++py;
            }
        }
    }
    return true;
}

// At least the number of deletions that a shortest edit script of the texts holds (besides the
// difference of their lengths): every line that one text holds more often than the other is
// deleted or added.
std::size_t LeastDeletions(const std::vector<Id>& a, const std::vector<Id>& b, std::size_t ids) {
    std::vector<std::int64_t> surplus(ids, 0);
    for (const Id id : a) ++surplus[id];
    for (const Id id : b) --surplus[id];
    std::size_t edits = 0;
    for (const std::int64_t s : surplus) edits += static_cast<std::size_t>(s < 0 ? -s : s);
    const std::size_t delta = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    return (edits - delta) / 2;
}

// How deep the search below may split a part at anchors.
constexpr int kMaxDepth = 64;

// Matches of a[a0, a1) and b[b0, b1) in linear time: the lines that they begin and end with;
// between those, the lines that the other part holds at all, searched in full within a budget of
// their own size, or else split at the longest increasing run of lines that each part holds once,
// and each piece searched alike.
void MatchLinear(const std::vector<Id>& a, std::size_t a0, std::size_t a1, const std::vector<Id>& b,
                 std::size_t b0, std::size_t b1, std::vector<Id>& seenA, std::vector<Id>& seenB,
                 int depth, std::vector<Match>& matches) {
    while (a0 < a1 && b0 < b1 && a[a0] == b[b0]) matches.push_back({a0++, b0++});
    std::size_t common = 0;
    while (a1 - common > a0 && b1 - common > b0 && a[a1 - common - 1] == b[b1 - common - 1]) {
        ++common;
    }
    a1 -= common;
    b1 -= common;
    if (a0 < a1 && b0 < b1) {
        // How often each line stands in either part, and where it stood last.
        for (std::size_t i = a0; i < a1; ++i) ++seenA[a[i]];
        for (std::size_t j = b0; j < b1; ++j) ++seenB[b[j]];
        std::vector<Id> onlyA;
        std::vector<std::size_t> placeA;
        for (std::size_t i = a0; i < a1; ++i) {
            if (seenB[a[i]] == 0) continue;
            onlyA.push_back(a[i]);
            placeA.push_back(i);
        }
        std::vector<Id> onlyB;
        std::vector<std::size_t> placeB;
        for (std::size_t j = b0; j < b1; ++j) {
            if (seenA[b[j]] == 0) continue;
            onlyB.push_back(b[j]);
            placeB.push_back(j);
        }
        // Anchors: lines that each part holds once, in the order of a.
        std::vector<Match> unique;
        if (!onlyA.empty()) {
            std::unordered_map<Id, std::size_t> whereB;
            for (std::size_t j = 0; j < onlyB.size(); ++j) {
                if (seenA[onlyB[j]] == 1 && seenB[onlyB[j]] == 1) whereB.emplace(onlyB[j], j);
            }
            for (std::size_t i = 0; i < onlyA.size(); ++i) {
                if (seenA[onlyA[i]] != 1 || seenB[onlyA[i]] != 1) continue;
                const auto found = whereB.find(onlyA[i]);
                if (found != whereB.end()) unique.push_back({i, found->second});
            }
        }
        for (std::size_t i = a0; i < a1; ++i) seenA[a[i]] = 0;
        for (std::size_t j = b0; j < b1; ++j) seenB[b[j]] = 0;

        std::vector<Match> found;
        const std::size_t budget = 8 * (onlyA.size() + onlyB.size()) + 64;
        if (!onlyA.empty() && !onlyB.empty() &&
            SearchOnp(onlyA.data(), onlyA.size(), onlyB.data(), onlyB.size(), budget, 0, 0,
                      found)) {
            for (const Match& match : found) {
                matches.push_back({placeA[match.before], placeB[match.after]});
            }
        } else if (!unique.empty() && depth < kMaxDepth) {
            // The longest run of anchors increasing in b as in a (patience sorting).
            std::vector<std::size_t> tails;  // per run length, the anchor ending the best run
            std::vector<std::size_t> before(unique.size());
            for (std::size_t u = 0; u < unique.size(); ++u) {
                const auto at = std::lower_bound(tails.begin(), tails.end(), unique[u].after,
                                                 [&unique](std::size_t t, std::size_t after) {
                                                     return unique[t].after < after;
                                                 });
                before[u] = at == tails.begin() ? unique.size() : *(at - 1);
                if (at == tails.end()) {
                    tails.push_back(u);
                } else {
                    *at = u;
                }
            }
            std::vector<Match> anchors;
            for (std::size_t u = tails.back(); u != unique.size(); u = before[u]) {
                anchors.push_back({placeA[unique[u].before], placeB[unique[u].after]});
            }
            std::reverse(anchors.begin(), anchors.end());
            std::size_t i = a0;
            std::size_t j = b0;
            for (const Match& anchor : anchors) {
                MatchLinear(a, i, anchor.before, b, j, anchor.after, seenA, seenB, depth + 1,
                            matches);
                matches.push_back(anchor);
                i = anchor.before + 1;
                j = anchor.after + 1;
            }
            MatchLinear(a, i, a1, b, j, b1, seenA, seenB, depth + 1, matches);
        }
    }
    for (std::size_t c = 0; c < common; ++c) matches.push_back({a1 + c, b1 + c});
}

// How much of the diff is gathered before it is written.
constexpr std::size_t kPiece = std::size_t{1} << 16;

enum class Kind { kDelete, kCommon, kAdd };

struct Step {
    Kind kind;
    std::size_t before;  // 1-based line of `before`, for kDelete and kCommon
    std::size_t after;   // 1-based line of `after`, for kAdd and kCommon
};

// The edit script of the matches: between two matches the deletions, then the additions.
std::vector<Step> Script(const std::vector<Match>& matches, std::size_t m, std::size_t n) {
    std::vector<Step> steps;
    steps.reserve(m + n - matches.size());
    std::size_t i = 0;
    std::size_t j = 0;
    const auto to = [&](std::size_t x, std::size_t y) {
        for (; i < x; ++i) steps.push_back({Kind::kDelete, i + 1, 0});
        for (; j < y; ++j) steps.push_back({Kind::kAdd, 0, j + 1});
    };
    for (const Match& match : matches) {
        to(match.before, match.after);
        steps.push_back({Kind::kCommon, ++i, ++j});
    }
    to(m, n);
    return steps;
}

void AppendNumber(std::string& out, std::size_t value) {
    out += std::to_string(value);
}

void AppendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    out += '\n';
}

// The hunks of an edit script, grouped as the diff that fmt --check printed before grouped them:
// up to three lines of context before a change; a hunk ends after three unchanged lines that
// two more follow, and the last of the three is its last line of context.
void Hunks(const std::vector<Step>& steps, const std::vector<std::string_view>& before,
           const std::vector<std::string_view>& after, const HunkWriter& write) {
    constexpr std::size_t kContext = 3;
    std::string out;
    std::vector<std::size_t> leading;  // indices into steps
    std::vector<std::size_t> change;
    std::vector<std::size_t> deletes;
    std::vector<std::size_t> adds;
    std::size_t a = 0, b = 0, c = 0, d = 0;  // @@ -a,b +c,d @@
    std::size_t middle = 0;
    bool isMiddle = false;
    bool isAfter = false;
    const std::size_t length = steps.size();
    const auto join = [&change](std::vector<std::size_t>& part) {
        change.insert(change.end(), part.begin(), part.end());
    };
    const auto text = [&](const Step& step) {
        return step.kind == Kind::kAdd ? after[step.after - 1] : before[step.before - 1];
    };
    for (std::size_t it = 0; it < length; ++it) {
        const bool last = it + 1 >= length;
        const Step& step = steps[it];
        if (step.kind != Kind::kCommon) {
            middle = 0;
            (step.kind == Kind::kAdd ? adds : deletes).push_back(it);
            isMiddle = true;
            ++(step.kind == Kind::kAdd ? d : b);
            if (last) {
                join(deletes);
                join(adds);
                isAfter = true;
            }
        } else {
            ++b;
            ++d;
            if (adds.empty() && deletes.empty() && change.empty()) {
                if (leading.size() < kContext) {
                    if (a == 0 && c == 0) {
                        a = step.before;
                        c = step.after;
                    }
                    leading.push_back(it);
                } else {
                    leading.erase(leading.begin());
                    leading.push_back(it);
                    ++a;
                    ++c;
                    --b;
                    --d;
                }
            }
            if (isMiddle && !isAfter) {
                ++middle;
                join(deletes);
                join(adds);
                change.push_back(it);
                if (middle >= kContext || last) isAfter = true;
                adds.clear();
                deletes.clear();
            }
        }
        if (!isAfter || change.empty()) continue;
        std::size_t ahead = 0;
        for (std::size_t k = it; k < it + kContext && k < length; ++k) {
            if (steps[k].kind == Kind::kCommon) ++ahead;
        }
        if (ahead < kContext && !last) {
            middle = 0;
            isAfter = false;
            continue;
        }
        out += "@@ -";
        AppendNumber(out, a == 0 ? 1 : a);
        out += ',';
        AppendNumber(out, b);
        out += " +";
        AppendNumber(out, c == 0 ? 1 : c);
        out += ',';
        AppendNumber(out, d);
        out += " @@\n";
        for (const std::size_t k : leading) AppendLine(out, ' ', text(steps[k]));
        for (const std::size_t k : change) {
            const Step& s = steps[k];
            AppendLine(out,
                       s.kind == Kind::kAdd      ? '+'
                       : s.kind == Kind::kDelete ? '-'
                                                 : ' ',
                       text(s));
        }
        // Written piece by piece: a diff may be far longer than the texts.
        if (out.size() >= kPiece) {
            if (!write(out)) return;
            out.clear();
        }
        isMiddle = false;
        isAfter = false;
        leading.clear();
        adds.clear();
        deletes.clear();
        change.clear();
        a = b = c = d = middle = 0;
    }
    if (!out.empty()) write(out);
}

}  // namespace

void WriteUnifiedHunks(std::string_view beforeText, std::string_view afterText,
                       const HunkWriter& write) {
    const std::vector<std::string_view> before = Lines(beforeText);
    const std::vector<std::string_view> after = Lines(afterText);
    std::vector<Match> matches;
    // Beyond this the search's points would not fit its 32-bit coordinates.
    constexpr std::size_t kMaxLines = std::numeric_limits<std::int32_t>::max() / 4;
    if (before.size() <= kMaxLines && after.size() <= kMaxLines) {
        std::vector<Id> a;
        std::vector<Id> b;
        const std::size_t ids = NumberLines(before, after, a, b);
        const std::size_t delta = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
        // The full search records (p + 1)(delta + p + 1) points in its rounds up to p: past the
        // budget before the least possible p, it cannot end within it.
        const std::size_t p = LeastDeletions(a, b, ids);
        const bool mayEnd = p == 0 || p * (delta + p) < kExactBudget;
        if (!mayEnd ||
            !SearchOnp(a.data(), a.size(), b.data(), b.size(), kExactBudget, 0, 0, matches)) {
            matches.clear();
            std::vector<Id> seenA(ids, 0);
            std::vector<Id> seenB(ids, 0);
            MatchLinear(a, 0, a.size(), b, 0, b.size(), seenA, seenB, 0, matches);
        }
    }
    Hunks(Script(matches, before.size(), after.size()), before, after, write);
}

std::string UnifiedHunks(std::string_view before, std::string_view after) {
    std::string hunks;
    WriteUnifiedHunks(before, after, [&hunks](std::string_view piece) {
        hunks += piece;
        return true;
    });
    return hunks;
}

}  // namespace vibdesc
