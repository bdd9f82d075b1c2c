/*
 * Expands checks.def and explanations.def into two constant arrays and finds checks in the first
 * by name. A compile-time test holds the arrays to the same length and order, so the index that
 * CheckIndex gives for a name also selects its explanation in ExplanationOf.
 */
#include "lint/check_table.h"

#include <iterator>

namespace vibdesc {

namespace {

// Where the library reads nothing of the file, or stops reading it.
constexpr bool BreaksReading(std::string_view name) {
    return name == "xml-syntax" || name == "missing-type";
}

}  // namespace

constexpr CheckInfo kChecks[] = {
#define CHECK(name, severity, description) \
    {name, Severity::severity, description, BreaksReading(name)},
#include "lint/checks.def"
#undef CHECK
};

// Gives other files the table's length, which the header's declaration of an array without a size
// does not.
const std::size_t kCheckCount = std::size(kChecks);

namespace {

struct NamedExplanation {
    const char* name;
    CheckExplanation explanation;
};

constexpr NamedExplanation kExplanations[] = {
#define EXPLAIN(name, why, fix) {name, {why, fix}},
#include "lint/explanations.def"
#undef EXPLAIN
};

// One explanation per check, in the table's order.
constexpr bool InStep() {
    // Compared first, so that the loop cannot index past a shorter explanation table.
    if (std::size(kExplanations) != std::size(kChecks)) return false;
    for (std::size_t i = 0; i < std::size(kChecks); ++i) {
        // One side becomes a string_view so that the characters are compared and not the pointers.
        if (std::string_view(kExplanations[i].name) != kChecks[i].name) return false;
    }
    return true;
}
static_assert(InStep(), "explanations.def names the checks of checks.def, in its order");

}  // namespace

const CheckExplanation& ExplanationOf(std::size_t index) {
    // The index is not checked and must be below kCheckCount.
    return kExplanations[index].explanation;
}

const CheckInfo* FindCheck(std::string_view name) {
    for (const CheckInfo& check : kChecks) {
        if (name == check.name) return &check;
    }
    return nullptr;
}

std::size_t CheckIndex(std::string_view name) {
    return static_cast<std::size_t>(FindCheck(name) - kChecks);
}

}  // namespace vibdesc
