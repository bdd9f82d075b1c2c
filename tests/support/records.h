// Record comparison for tests that check that records are exactly what they were.
#ifndef KEL_TESTS_RECORDS_H
#define KEL_TESTS_RECORDS_H

#include <string>

#include "kel_vibrator_desc.h"

namespace kel_test {

// Every member equal, floats bit for bit (so NaNs compare too); the first difference is
// described in `difference` when it is not null.
bool SameRecord(const KelVibratorDesc& a, const KelVibratorDesc& b,
                std::string* difference = nullptr);

}  // namespace kel_test

#endif  // KEL_TESTS_RECORDS_H
