#include <cstring>

#include "number_text.h"
#include "readers.h"
#include "xml.h"

namespace kel {

void ParseStr2Vector(const char* text, std::vector<float>& numbers) {
    // One pass: each number is read where it stands, then the walk goes on behind the next comma.
    const char* const last = text + std::strlen(text);
    const char* field = text;
    for (;;) {
        const char* numberEnd = field;
        numbers.push_back(ReadFloat(field, last, &numberEnd));
        // A number never contains a comma, so the search may start where the number ended.
        const char* comma = static_cast<const char*>(
                std::memchr(numberEnd, ',', static_cast<size_t>(last - numberEnd)));
        if (comma == nullptr) return;
        field = comma + 1;
    }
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
