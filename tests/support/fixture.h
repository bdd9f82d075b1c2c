// Description files for tests: inline XML written to temporary files, and tests/data/.
#ifndef KEL_TESTS_FIXTURE_H
#define KEL_TESTS_FIXTURE_H

#include <string>
#include <string_view>
#include <vector>

#include "kel_vibrator_desc.h"
#include "support/log_capture.h"
#include "support/temp_file.h"

namespace kel_test {

struct ParseResult {
    int32_t status = 0;
    std::vector<KelVibratorDesc> descs;
    std::vector<LogLine> lines;
};

// Parses `xml` from a temporary file with ParseSingleVibratorDesc; lines are only those of the
// call.
ParseResult ParseXml(std::string_view xml);
ParseResult ParseFile(const std::string& path);

// The single record of a file that holds one vibrator element; fails the test otherwise.
KelVibratorDesc ParseOne(std::string_view xml);

// Wraps vibrator elements in a root element.
std::string Root(std::string_view vibrators);

std::string DataPath(std::string_view name);

// How much slower than a plain build this one runs: sanitizers and valgrind slow everything
// down, and CI says by how much (KEL_TEST_SLOWDOWN).
double Slowdown();

// The log lines without the loader's progress line, which every parse writes first.
std::vector<LogLine> WithoutProgress(std::vector<LogLine> lines);

}  // namespace kel_test

#endif  // KEL_TESTS_FIXTURE_H
