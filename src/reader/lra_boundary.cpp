#include <algorithm>
#include <cstring>

#include "number_text.h"
#include "readers.h"
#include "xml.h"

namespace kel {

void ParseStr2Vector(const char* text, std::vector<float>& numbers) {
    const char* const last = text + std::strlen(text);
    // Sized once from the count of commas: no regrowth while reading, and a fresh list holds no
    // spare capacity, which would otherwise stay in the caller's records.
    const size_t count = CountFields(text, last);
    const size_t size = numbers.size();
    if (size + count > numbers.capacity()) {
        numbers.reserve(std::max(size + count, size == 0 ? 0 : 2 * numbers.capacity()));
    }
    numbers.resize(size + count);
    ReadFloatFields(text, last, numbers.data() + size);
}

void ParseLraParas(const xmlNode* section, std::map<std::string, float>& lraParas) {
    lraParas.clear();
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        // A CDATA section has no name to key an entry by.
        if (child->name == nullptr) continue;
        const NodeText text(child);
        if (!text) continue;
        lraParas[AsChars(child->name)] = ReadFloat(text.get());
    }
}

void ParseBoundaryParas(const xmlNode* section,
                        std::map<std::string, std::vector<float>>& boundaryParas) {
    boundaryParas.clear();
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->name == nullptr) continue;
        const NodeText text(child);
        if (!text) continue;
        ParseStr2Vector(text.get(), boundaryParas[AsChars(child->name)]);
    }
}

}  // namespace kel
