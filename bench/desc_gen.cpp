// Writes the benchmark's description files into a directory: each shape once and doubled, or,
// given a shape and scales, that shape at each scale ("large 1 2 3": large.xml, large-x2.xml,
// large-x3.xml, of 250, 500 and 750 vibrators).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generator.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too: it flushes the buffer, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

const struct {
    const char* name;
    kel_bench::Shape shape;
} kFiles[] = {{"typical", kel_bench::Shape::kTypical},
              {"large", kel_bench::Shape::kLarge},
              {"huge-lists", kel_bench::Shape::kHugeLists}};

// The directory must exist, as fopen creates none; a file already there under that name is
// replaced.
bool WriteShape(const char* directory, const char* name, kel_bench::Shape shape, int scale) {
    const std::string path = std::string(directory) + "/" + name +
                             (scale == 1 ? "" : "-x" + std::to_string(scale)) + ".xml";
    if (Write(path, kel_bench::MakeDescription(shape, scale))) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        for (const auto& file : kFiles) {
            for (int scale = 1; scale <= 2; ++scale) {
                if (!WriteShape(argv[1], file.name, file.shape, scale)) return 1;
            }
        }
        return 0;
    }
    for (const auto& file : kFiles) {
        // Without a scale every entry is skipped and control falls through to the usage text; the
        // count is tested first because argv[2] may not exist.
        if (argc < 4 || std::strcmp(argv[2], file.name) != 0) continue;
        for (int i = 3; i < argc; ++i) {
            const int scale = std::atoi(argv[i]);
            // Text without a leading number gives 0 from atoi and is refused here. Scales are
            // taken one by one, so "large 1 99" writes large.xml before it exits with 2.
            if (scale < 1 || scale > 16) {
                std::fprintf(stderr, "%s: a scale from 1 to 16, not %s\n", argv[0], argv[i]);
                return 2;
            }
            if (!WriteShape(argv[1], file.name, file.shape, scale)) return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: %s DIRECTORY [typical|large|huge-lists SCALE...]\n", argv[0]);
    return 2;
}
