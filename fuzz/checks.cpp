/*
 * Runs arbitrary bytes through the library's readers and reports the first broken expectation as
 * text. The description check writes the bytes to a file and inspects the records that come back;
 * the number and node checks hold each result against the C library or libxml2 as the reference.
 * The checks are independent of one another and may run in any order; what outlasts a call here is
 * the cached "C" locale.
 */
#include "checks.h"

#include <libxml/parser.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kel_vibrator_desc.h"
#include "memory_file.h"
#include "reader/number_text.h"
#include "reader/xml.h"

namespace kel_fuzz {
namespace {

std::string Describe(const char* what, const std::string& text, size_t offset) {
    // The longest result fits: 21 fixed characters, two sizes of up to 20 digits and the NUL make
    // 62.
    char where[64];
    std::snprintf(where, sizeof where, " at offset %zu of %zu bytes", offset, text.size());
    return what + std::string(where);
}

}  // namespace

std::string CheckDescriptionFile(const uint8_t* data, size_t size) {
    const MemoryFile file(data, size);
    if (!file.written()) return "";  // nothing to check without a file
    // A marked record stands in the vector beforehand, so that a parse that replaces or alters
    // earlier records shows up.
    std::vector<KelVibratorDesc> descs(1);
    descs[0].mType = "kept";
    const int32_t status = ParseSingleVibratorDesc(descs, file.path());
    // A status outside this list counts as a finding, so a new one in the library has to be added
    // here.
    if (status != 0 && status != -2 && status != -12 && status != -14) return "unknown status";
    if (status != 0 && descs.size() != 1) return "records appended to a failed file";
    if (descs[0].mType != "kept" || !descs[0].mLraParas.empty()) return "earlier record changed";
    // The loop includes the record made above, so a default-constructed record must have its four
    // slots as well. Success without any new record passes.
    for (const KelVibratorDesc& desc : descs) {
        const KelVibratorAWaveDesc& aWave = desc.mAWaveDesc;
        // The outer sizes come first because the loop below indexes both vectors up to 3.
        if (aWave.mWaveLengths.size() != 4 || aWave.mWaveParas.size() != 4) {
            return "a record without four strength slots";
        }
        for (size_t slot = 0; slot < 4; ++slot) {
            if (aWave.mWaveLengths[slot].size() != aWave.mWaveParas[slot].size()) {
                return "lengths and waves of a slot do not pair up";
            }
        }
    }
    return "";
}

// ---------------------------------------------------------------------------------------------

namespace {

locale_t CLocale() {
    // Created on first use and kept for the life of the process. It keeps the decimal point a dot
    // whatever locale the process has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

// Compares representations because == would take 0.0 and -0.0 for equal and a NaN for different
// from itself.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reading at this many offsets covers every suffix of short inputs and keeps long ones quick.
constexpr size_t kOffsets = 64;

}  // namespace

std::string CheckNumberText(const uint8_t* data, size_t size) {
    // The copy supplies the terminating NUL that strtod_l and strtol need to stop at; the raw
    // input has none.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* const first = text.c_str();
    const char* const last = first + text.size();
    // The offset equal to the size is included, so the empty rest is read too: 3 bytes give
    // offsets 0 to 3, 100 bytes give 0 to 63.
    for (size_t offset = 0; offset <= text.size() && offset < kOffsets; ++offset) {
        const char* start = first + offset;
        char* expectedEnd = nullptr;
        // The reference rounds twice, from text to double and then to float, and ReadFloat has to
        // match that result. Where no number starts, strtod_l returns 0 and leaves the end at the
        // start, which is expected of ReadFloat as well.
        const auto expected = static_cast<float>(strtod_l(start, &expectedEnd, CLocale()));
        const char* end = nullptr;
        const float value = kel::ReadFloat(start, last, &end);
        if (!SameBits(value, expected) || end != expectedEnd) {
            return Describe("ReadFloat differs from strtod_l", text, offset);
        }
        if (!SameBits(kel::ReadFloat(start), expected)) {
            return Describe("ReadFloat of a NUL-terminated text differs from strtod_l", text,
                            offset);
        }
        const long wide = strtol(start, &expectedEnd, 10);
        // Where long has 64 bits, "3000000000" gives a clamped value of 2147483647, and ReadInt32
        // must report the overflow.
        const long clamped = std::min<long>(std::max<long>(wide, INT32_MIN), INT32_MAX);
        bool overflowed = false;
        if (kel::ReadInt32(start, &end, &overflowed) != clamped || end != expectedEnd ||
            overflowed != (wide != clamped)) {
            return Describe("ReadInt32 differs from strtol", text, offset);
        }
    }
    // Lists hold no NUL: they end at the first one.
    const char* const listEnd = first + std::strlen(first);
    const size_t count = kel::CountFields(first, listEnd);
    std::vector<float> expected;
    for (const char* field = first;;) {
        // Each field is read from its start and the rest up to the comma is ignored. "1,,2"
        // expects 1, 0 and 2, and an empty list still has one field, of value 0.
        expected.push_back(static_cast<float>(strtod_l(field, nullptr, CLocale())));
        const char* comma = std::strchr(field, ',');
        if (comma == nullptr) break;
        field = comma + 1;
    }
    // Has to precede the reads below: the count sizes the output buffer and bounds the index into
    // the expected values.
    if (count != expected.size()) return "CountFields differs from the commas";
    std::vector<float> values(count);
    if (kel::ReadFloatFields(first, listEnd, values.data()) != values.data() + count) {
        return "ReadFloatFields wrote another count";
    }
    for (size_t i = 0; i < count; ++i) {
        if (!SameBits(values[i], expected[i])) {
            return Describe("ReadFloatFields differs from strtod_l in a field", text, i);
        }
    }
    return "";
}

// ---------------------------------------------------------------------------------------------

namespace {

// Comparing a value costs libxml2 a copy of it; values longer than this are not compared, so
// that a deeply nested long text does not make the check itself slow.
constexpr size_t kComparedLength = 1 << 20;

// Any ampersand in the input counts, even that of a predefined entity, so this tells only whether
// a null text may be accepted.
bool HasReference(const std::string& input) {
    return input.find('&') != std::string::npos;
}

// Walks siblings in the loop and recurses into children, so the stack grows with nesting depth and
// not with the number of siblings. The first difference ends the walk; a null node passes.
std::string CompareNodes(const xmlNode* node, const std::string& input) {
    for (; node != nullptr; node = node->next) {
        const kel::NodeText text(node);
        if (text) {
            if (std::strlen(text.get()) <= kComparedLength) {
                const kel::XmlString expected(xmlNodeGetContent(node));
                if (!expected || std::strcmp(text.get(), kel::AsChars(expected.get())) != 0) {
                    return "NodeText differs from xmlNodeGetContent";
                }
            }
        } else if (node->type != XML_ELEMENT_NODE) {
            // For a node other than an element, null is right only if libxml2 has no content
            // either; an element may also be null when the input has a reference.
            if (kel::XmlString(xmlNodeGetContent(node))) return "NodeText null, libxml2 not";
        } else if (!HasReference(input)) {
            return "NodeText null without an entity reference";
        }
        // The properties field is meaningful for elements only; other node types must not be read
        // through it.
        if (node->type == XML_ELEMENT_NODE) {
            for (const xmlAttr* attribute = node->properties; attribute != nullptr;
                 attribute = attribute->next) {
                const char* name = kel::AsChars(attribute->name);
                const kel::AttributeText value(node, name);
                if (!value) {
                    if (!HasReference(input)) return "AttributeText null without a reference";
                    continue;
                }
                if (std::strlen(value.get()) > kComparedLength) continue;
                const kel::XmlString expected(xmlGetProp(node, attribute->name));
                if (!expected || std::strcmp(value.get(), kel::AsChars(expected.get())) != 0) {
                    return "AttributeText differs from xmlGetProp";
                }
            }
            // XML 1.0 does not allow the character U+0001, so no parsed attribute can bear this
            // name.
            const kel::AttributeText absent(node, "\001absent");
            if (absent) return "AttributeText found an absent attribute";
        }
        // An entity reference's child is its declaration, read through the reference itself.
        if (node->type == XML_ENTITY_REF_NODE) continue;
        std::string inner = CompareNodes(node->children, input);
        if (!inner.empty()) return inner;
    }
    return "";
}

}  // namespace

std::string CheckNodeText(const uint8_t* data, size_t size) {
    // xmlReadMemory takes its length as an int, so longer inputs pass unchecked.
    if (size > static_cast<size_t>(INT_MAX)) return "";
    const std::string input(reinterpret_cast<const char*>(data), size);
    // As the library parses: no blank text, no external loads, entities kept as references.
    const kel::XmlDocument doc(xmlReadMemory(
            input.data(), static_cast<int>(input.size()), "input.xml", nullptr,
            XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Input that libxml2 rejects passes, as there is no tree to compare.
    if (!doc) return "";
    // The walk starts at the root and goes on to its later siblings, so comments after the root
    // are compared, those before it are not.
    return CompareNodes(xmlDocGetRootElement(doc.get()), input);
}

}  // namespace kel_fuzz
