// What the vibdesc lint fuzz target checks, shared with the lint tests that replay the inputs that
// once failed (tests/data/fuzz/lint_file/). Empty when the input passes.
#ifndef KEL_FUZZ_LINT_CHECK_H
#define KEL_FUZZ_LINT_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kel_fuzz {

// The input as a file through lint's parse and checks: every diagnostic named, worded and placed
// inside the file, and lint's parse agreeing with the library's on whether there is a document.
std::string CheckLintFile(const uint8_t* data, size_t size);

}  // namespace kel_fuzz

#endif  // KEL_FUZZ_LINT_CHECK_H
