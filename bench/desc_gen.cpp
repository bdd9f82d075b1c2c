// Writes the benchmark's description files into a directory: each shape once and doubled, the
// large one tripled too.
#include <cstdio>
#include <string>

#include "generator.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const struct {
        const char* name;
        kel_bench::Shape shape;
    } kFiles[] = {{"typical", kel_bench::Shape::kTypical},
                  {"large", kel_bench::Shape::kLarge},
                  {"huge-lists", kel_bench::Shape::kHugeLists}};
    for (const auto& file : kFiles) {
        // The large shape three times too: 750 vibrators, the size of a big device's file, for
        // bench/vibdesc-run.
        const int scales = file.shape == kel_bench::Shape::kLarge ? 3 : 2;
        for (int scale = 1; scale <= scales; ++scale) {
            const std::string path = std::string(argv[1]) + "/" + file.name +
                                     (scale == 1 ? "" : "-x" + std::to_string(scale)) + ".xml";
            if (!Write(path, kel_bench::MakeDescription(file.shape, scale))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
