// What a page of `vibdesc view` shows, written once by the tool as JSON: the library's reading of
// one file, or of two with diff's comparison of them (core/record_diff.h), every number list as
// base64 of its float32 values (little-endian), which holds every float the library can give in
// a sixth of the bytes of its text. The page's script draws it and computes nothing that the
// tool knows.
#ifndef VIBDESC_VIEW_PAGE_DATA_H
#define VIBDESC_VIEW_PAGE_DATA_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record_diff.h"
#include "kel_vibrator_desc.h"

namespace vibdesc {

// One file as the library read it.
struct PageReading {
    std::string name;  // as messages name it ("<stdin>" for standard input)
    const std::vector<KelVibratorDesc>* descs = nullptr;
    std::string failure;   // why it gave no records (a page that --serve keeps showing), or ""
    bool stopped = false;  // its reading stopped at a vibrator element without "TYPE"
};

// How a comparison is made, as `vibdesc diff` makes it.
struct PageComparison {
    double tolerance = 0;
    Order order = Order::kCompared;
};

// The base64 text (RFC 4648, with padding) of the bytes.
std::string Base64(const std::string& bytes);

// The floats as base64 of their float32 values, little-endian whatever the host.
std::string FloatsBase64(const std::vector<float>& values);

// The page's data: one reading, or, with `comparison`, `readings[0]` (old) against
// `readings[1]` (new). `generation` is the --serve page's count of readings, which the page
// asks the server about; none for a page written to a file. The text holds no '<', so that it
// stands inside a <script> element as it is.
std::string PageDataJson(const std::vector<PageReading>& readings,
                         const std::optional<PageComparison>& comparison,
                         std::optional<uint64_t> generation);

}  // namespace vibdesc

#endif  // VIBDESC_VIEW_PAGE_DATA_H
