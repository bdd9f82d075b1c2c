// What the vibdesc fmt fuzz target checks, shared with the fmt tests, which run it over the
// examples, every test fixture, the fuzz seeds and the inputs that once failed
// (tests/data/fuzz/fmt_file/). Empty when the input passes.
#ifndef KEL_FUZZ_FMT_CHECK_H
#define KEL_FUZZ_FMT_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "fmt/layout.h"

namespace kel_fuzz {

// The input through vibdesc fmt: refused exactly when the library gets no document or does not
// read it to its end; otherwise its layout reads to the same records and log lines, bit for bit,
// and laying that out again changes nothing. `formatted`, if not null, tells whether it was laid
// out. Unless `everyInput`, an input whose entities expand to megabytes passes unchecked: the
// fuzzer's instrumentation makes its reading too slow. `style` is the layout's (a
// configuration's width and indentation step).
std::string CheckFormatFile(const uint8_t* data, size_t size, bool* formatted = nullptr,
                            bool everyInput = false, const vibdesc::LayoutStyle& style = {});

}  // namespace kel_fuzz

#endif  // KEL_FUZZ_FMT_CHECK_H
