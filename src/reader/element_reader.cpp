/*
 * Fills one KelVibratorDesc from one XML element. ParsePerVibrator first walks the attribute
 * table, where ReadAttribute stores a default and then any value the element carries, and
 * afterwards hands the child elements to the section parsers by name. Row order matters, because
 * some rows are read or skipped according to a flag that is already in the record. A false result
 * means that a required attribute was absent.
 */
#include <libxml/tree.h>

#include "description_schema.h"
#include "number_text.h"
#include "platform/log.h"
#include "readers.h"
#include "xml.h"

// The formats come from the attribute table, whose conversions are checked at compile time there.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace kel {
namespace {

constexpr char kFunction[] = "ParsePerVibrator";

// Reads one attribute row; returns false when a required attribute is absent.
bool ReadAttribute(const xmlNode* node, const AttributeRow& row, KelVibratorDesc& desc) {
    switch (row.kind) {
        case AttributeKind::kString:
            // A null default leaves the field as the caller's record had it.
            if (row.defaultString != nullptr) desc.*row.stringField = row.defaultString;
            break;
        case AttributeKind::kInteger:
            desc.*row.integerField = row.defaultInteger;
            break;
        case AttributeKind::kFlag:
            desc.*row.flagField = row.defaultFlag;
            break;
    }
    const AttributeText value(node, row.name);
    if (!value) {
        if (row.absentFormat != nullptr) {
            // The function name is the sole argument here, so an absentFormat can hold one %s and
            // no conversion for a value.
            __android_log_print(platform::kLogError, kLogTag, row.absentFormat, kFunction);
        }
        return !row.required;
    }
    switch (row.kind) {
        case AttributeKind::kString: {
            std::string& field = desc.*row.stringField;
            field = value.get();
            if (row.presentFormat != nullptr) {
                __android_log_print(platform::kLogInfo, kLogTag, row.presentFormat, kFunction,
                                    field.c_str());
            }
            break;
        }
        case AttributeKind::kInteger: {
            // Text that is present but has no leading number replaces the default with 0; "12ms"
            // gives 12, and values out of range stop at the int32_t limits.
            const int32_t number = ReadInt32(value.get());
            desc.*row.integerField = number;
            if (row.presentFormat != nullptr) {
                __android_log_print(platform::kLogInfo, kLogTag, row.presentFormat, kFunction,
                                    number);
            }
            break;
        }
        case AttributeKind::kFlag: {
            // The match is exact: "TRUE" or "1" reads as false, even where the default is true.
            const bool flag = xmlStrcmp(AsXml(value.get()), AsXml("true")) == 0;
            desc.*row.flagField = flag;
            if (row.presentFormat != nullptr) {
                __android_log_print(platform::kLogInfo, kLogTag, row.presentFormat, kFunction,
                                    flag ? 1 : 0);
            }
            break;
        }
    }
    return true;
}

struct SectionRow {
    const char* name;
    void (*read)(const xmlNode* section, KelVibratorDesc& desc);
};

// The lambdas capture nothing, so they convert to plain function pointers; each picks the field
// that its parser fills.
constexpr SectionRow kSectionDispatch[] = {
        {kLraSection, [](const xmlNode* section,
                         KelVibratorDesc& desc) { ParseLraParas(section, desc.mLraParas); }},
        {kBoundarySection,
         [](const xmlNode* section, KelVibratorDesc& desc) {
             ParseBoundaryParas(section, desc.mBoundaryParas);
         }},
        {kAWaveSection, [](const xmlNode* section,
                           KelVibratorDesc& desc) { ParseAWaveParas(section, desc.mAWaveDesc); }},
};

}  // namespace

bool ParsePerVibrator(const xmlNode* node, KelVibratorDesc& desc) {
    // "TYPE" comes first, so a refused element has had nothing written into it.
    for (const AttributeRow& row : kAttributes) {
        // Tests the flag as it stands at this row, so the row that sets it must come earlier in
        // the table. A skipped row doesn't get its default either.
        if (row.onlyWhenOnHapticEnabled && !desc.mGoogleOnHapticEnable) continue;
        if (!ReadAttribute(node, row, desc)) return false;
    }
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        // Only elements are sections: an entity reference's children are its declaration, and a
        // processing instruction named like a section holds nothing to read.
        if (child->type != XML_ELEMENT_NODE) continue;
        for (const SectionRow& row : kSectionDispatch) {
            if (NameIs(child, row.name)) {
                // A repeated LRA or boundary section replaces the earlier one, since those parsers
                // clear their map first. Elements that match no row are ignored.
                row.read(child, desc);
                break;
            }
        }
    }
    return true;
}

}  // namespace kel
