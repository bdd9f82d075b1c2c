// What the fuzz targets check, shared with the unit tests that replay the inputs that once failed
// (tests/data/fuzz/<target>/). Each check returns an empty string when the input passes, and what
// went wrong otherwise; the fuzz targets crash on the latter.
#ifndef KEL_FUZZ_CHECKS_H
#define KEL_FUZZ_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kel_fuzz {

// The input as a description file through ParseSingleVibratorDesc: a known status, records
// appended only on success, every record with four slots whose lengths and waves pair up.
std::string CheckDescriptionFile(const uint8_t* data, size_t size);

// The number readers against the C library in the "C" locale: ReadFloat and the list readers
// against strtod_l, ReadInt32 against strtol, bit for bit and end for end.
std::string CheckNumberText(const uint8_t* data, size_t size);

// NodeText and AttributeText against xmlNodeGetContent and xmlGetProp on every node of the
// input parsed as the library parses it.
std::string CheckNodeText(const uint8_t* data, size_t size);

}  // namespace kel_fuzz

#endif  // KEL_FUZZ_CHECKS_H
