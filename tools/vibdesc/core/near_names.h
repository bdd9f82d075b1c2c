// The known names that a mistyped one was evidently meant as: lint's names and checks, the
// tool's commands and a configuration's keys alike.
#ifndef VIBDESC_CORE_NEAR_NAMES_H
#define VIBDESC_CORE_NEAR_NAMES_H

#include <string>
#include <string_view>
#include <vector>

namespace vibdesc {

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The known names that `name` was evidently meant as: the one it matches when case is ignored
// (`caseOnly` set), else those a letter or two away (a typo, a swapped pair), else none.
std::vector<const char*> MeantNames(const char* name, const std::vector<const char*>& known,
                                    bool& caseOnly);

// "'A'", "'A' or 'B'", "'A', 'B' or 'C'".
std::string Alternatives(const std::vector<const char*>& names);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_NEAR_NAMES_H
