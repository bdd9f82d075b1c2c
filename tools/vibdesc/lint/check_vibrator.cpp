// Lint's checks of a vibrator element: its attributes, read in the library's order with the
// library's defaults, and its children.
#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "kel_vibrator_desc.h"
#include "lint/rules.h"
#include "reader/description_schema.h"
#include "reader/xml.h"

namespace vibdesc {

using kel::AsXml;

namespace {

// Finds the table row that fills a given member of the description, or null if no row does. The
// member's type selects at compile time which of the row's member pointers is compared, as
// pointers to members of unrelated types cannot be compared with each other.
template <typename Field>
const kel::AttributeRow* RowOf(Field KelVibratorDesc::*field) {
    for (const kel::AttributeRow& row : kel::kAttributes) {
        if constexpr (std::is_same_v<Field, int32_t>) {
            if (row.integerField == field) return &row;
        } else if constexpr (std::is_same_v<Field, bool>) {
            if (row.flagField == field) return &row;
        } else {
            if (row.stringField == field) return &row;
        }
    }
    return nullptr;
}

// What each attribute row gave, for the checks that compare values.
struct AttributeReading {
    const xmlAttr* attribute = nullptr;  // null: absent, or not looked up
    bool comparable = true;              // false when the value holds no number
};

// "48000" or "48000 (the default)".
std::string RateText(const AttributeReading& reading, int32_t value) {
    return std::to_string(value) + (reading.attribute == nullptr ? " (the default)" : "");
}

// Compares the three sample rates as read, defaults included, and reports at most one finding. It
// needs the readings of the whole attribute table, so it runs after the last row.
void CheckSampleRates(Lint& lint, const xmlNode* vibrator, const KelVibratorDesc& read,
                      const std::vector<AttributeReading>& readings) {
    const kel::AttributeRow* rows[] = {RowOf(&KelVibratorDesc::mSampleRate),
                                       RowOf(&KelVibratorDesc::mSampleRateMin),
                                       RowOf(&KelVibratorDesc::mSampleRateMax)};
    // Without a row for each of the three members there is no reading to look up, and the pointer
    // arithmetic below would be invalid.
    if (std::find(std::begin(rows), std::end(rows), nullptr) != std::end(rows)) return;
    const AttributeReading* r[3];
    for (int i = 0; i < 3; ++i) {
        // The readings run parallel to kAttributes, so a row's distance from the table's start is
        // the index of its reading.
        r[i] = &readings[std::size_t(rows[i] - std::begin(kel::kAttributes))];
        // A value that holds no number was reported when it was read. The 0 it reads as would only
        // bring a misleading range finding on top.
        if (!r[i]->comparable) return;
    }
    const auto& [rate, min, max] = r;
    // Picks the first of the given attributes that the file contains and falls back to the element
    // if none is there. If only the maximum is written, a crossed range is reported at the
    // maximum, and the minimum appears with "(the default)".
    const auto at = [&](std::initializer_list<const AttributeReading*> order) {
        for (const AttributeReading* reading : order) {
            if (reading->attribute != nullptr) {
                return LocateAttribute(lint.file, vibrator, reading->attribute);
            }
        }
        return Locate(lint.file, vibrator);
    };
    // Tested first because no rate fits between crossed limits. With a minimum of 48000, a maximum
    // of 24000 and a rate of 30000, the crossing is the one finding.
    if (read.mSampleRateMin > read.mSampleRateMax) {
        Report(lint, at({min, max}), "sample-rate-range",
               Name(rows[1]->name) + " " + RateText(*min, read.mSampleRateMin) + " of " +
                       Name(vibrator) + " is above " + Name(rows[2]->name) + " " +
                       RateText(*max, read.mSampleRateMax));
    } else if (read.mSampleRate < read.mSampleRateMin || read.mSampleRate > read.mSampleRateMax) {
        // The limits belong to the range: a rate equal to the minimum or the maximum is not
        // reported.
        Report(lint, at({rate, min, max}), "sample-rate-range",
               Name(rows[0]->name) + " " + RateText(*rate, read.mSampleRate) + " of " +
                       Name(vibrator) + " is outside " + Name(rows[1]->name) + " " +
                       RateText(*min, read.mSampleRateMin) + " to " + Name(rows[2]->name) + " " +
                       RateText(*max, read.mSampleRateMax));
    }
}

// TYPE and PLATFORM are names that callers compare: an empty one, or one with spaces around it,
// is read as written and then matches nothing.
void CheckNameText(Lint& lint, const xmlNode* vibrator, const xmlAttr* attribute, const char* name,
                   const char* text) {
    const std::string_view value = text;
    // Trimming shortens the text exactly when there is white space at an end, so comparing sizes
    // is enough. A text of nothing but spaces counts as padded, not as empty.
    if (!value.empty() && Trim(value).size() == value.size()) return;
    const std::string subject = "attribute " + Name(name) + " of " + Name(vibrator);
    Report(lint, LocateInAttributeValue(lint.file, vibrator, attribute, 0), "empty-or-padded",
           value.empty()
                   ? subject + " is empty"
                   : subject + " is " + Quote(value) +
                             ", spaces included: it reads so and matches no " + Quote(Trim(value)));
}

// Completes CheckInteger's message for a value without a number, as in "reads as 0, not the
// default 24000".
std::string DefaultText(const kel::AttributeRow& row) {
    return "the default " + std::to_string(row.defaultInteger);
}

// The attributes, looked up in the library's order with the library's defaults, so that a value
// that depends on another (GG_ON_HAPTIC_MS) is judged as the library judges it.
void CheckVibratorAttributes(Lint& lint, const xmlNode* vibrator) {
    // Filled row by row as the table is walked, so a row can depend on the values of the rows
    // before it.
    KelVibratorDesc read;
    std::vector<AttributeReading> readings(std::size(kel::kAttributes));
    const kel::AttributeRow* enable = RowOf(&KelVibratorDesc::mGoogleOnHapticEnable);
    for (std::size_t i = 0; i < std::size(kel::kAttributes); ++i) {
        const kel::AttributeRow& row = kel::kAttributes[i];
        const xmlAttr* attribute = xmlHasProp(vibrator, AsXml(row.name));
        // Relies on the table's order: the row that fills mGoogleOnHapticEnable has to come before
        // a row with this condition, or the test would see the member's initial value.
        if (row.onlyWhenOnHapticEnabled && !read.mGoogleOnHapticEnable) {
            if (attribute == nullptr) continue;
            std::string why = " is ignored because ";
            if (enable == nullptr) {
                why += "on-haptic feedback is off";
            } else if (const kel::AttributeText enabled(vibrator, enable->name); !enabled) {
                why += Name(enable->name) + " is absent";
            } else {
                why += Name(enable->name) + " is " + Quote(enabled.get()) + ", not \"true\"";
            }
            Report(lint, LocateAttribute(lint.file, vibrator, attribute), "on-haptic-ms-ignored",
                   "attribute " + Name(row.name) + " of " + Name(vibrator) + why);
            // Leaves before the value is read, so an ignored attribute that holds no number gets
            // just this one finding.
            continue;
        }
        // The default is stored before the value is looked up, so an absent attribute leaves the
        // right value for later rows and for CheckSampleRates. A string row without a default
        // leaves the member as constructed.
        switch (row.kind) {
            case kel::AttributeKind::kString:
                if (row.defaultString != nullptr) read.*row.stringField = row.defaultString;
                break;
            case kel::AttributeKind::kInteger:
                read.*row.integerField = row.defaultInteger;
                break;
            case kel::AttributeKind::kFlag:
                read.*row.flagField = row.defaultFlag;
                break;
        }
        const kel::AttributeText value(vibrator, row.name);
        if (!value) {
            // Limited to optional rows with a text for their absence. Other absent attributes,
            // required ones included, get no finding in this loop.
            if (row.absentFormat != nullptr && !row.required) {
                Report(lint, Locate(lint.file, vibrator), "missing-platform",
                       Name(vibrator) + " has no attribute " + Name(row.name) + ": it reads as " +
                               Quote(row.defaultString != nullptr ? row.defaultString : ""));
            }
            continue;
        }
        // Set only once a value was read, so a null attribute tells RateText that the number is a
        // default.
        readings[i].attribute = attribute;
        const char* text = value.get();
        switch (row.kind) {
            case kel::AttributeKind::kString:
                read.*row.stringField = text;
                if (row.required || row.absentFormat != nullptr) {
                    CheckNameText(lint, vibrator, attribute, row.name, text);
                }
                break;
            case kel::AttributeKind::kInteger: {
                const IntegerReading reading =
                        CheckInteger(lint, vibrator, attribute, row.name, text, DefaultText(row));
                // Stored even when the text holds no number, in which case it is the 0 the library
                // reads and not the default.
                read.*row.integerField = reading.value;
                readings[i].comparable = reading.hasNumber;
                // mDescVer is exempt: a negative value there is not reported.
                if (row.integerField != &KelVibratorDesc::mDescVer) {
                    CheckNotNegative(
                            lint, LocateInAttributeValue(lint.file, vibrator, attribute, 0),
                            "attribute " + Name(row.name) + " of " + Name(vibrator), reading.value);
                }
                break;
            }
            case kel::AttributeKind::kFlag:
                read.*row.flagField = CheckFlag(lint, vibrator, attribute, row.name, text);
                break;
        }
    }
    // The known names are those of the whole table, so an attribute that was ignored above is not
    // also treated as unknown.
    std::vector<const char*> names;
    for (const kel::AttributeRow& row : kel::kAttributes) names.push_back(row.name);
    CheckAttributeNames(lint, vibrator, names, true);
    CheckSampleRates(lint, vibrator, read, readings);
}

}  // namespace

// Checks the attributes, then hands the children to the checks of their sections. A repeated LRA
// or BOUNDARY section replaces the one before, while AWAVE sections add up in a shared tally.
// Replaced sections are still checked in full, although their values are not used.
void CheckVibrator(Lint& lint, const xmlNode* vibrator) {
    CheckVibratorAttributes(lint, vibrator);
    const std::vector<const char*> sections = {kel::kLraSection, kel::kBoundarySection,
                                               kel::kAWaveSection};
    const xmlNode* lastLra = nullptr;
    const xmlNode* lastBoundary = nullptr;
    AWaveTally tally = NewAWaveTally();
    for (const xmlNode* child = vibrator->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            CheckIgnoredText(lint, vibrator, child);
            continue;
        }
        const bool lra = kel::NameIs(child, kel::kLraSection);
        if (lra || kel::NameIs(child, kel::kBoundarySection)) {
            // A reference to the pointer of the section's kind, so that the assignment below
            // updates that one and an LRA is never compared with a BOUNDARY. A third section is
            // reported against the second.
            const xmlNode*& last = lra ? lastLra : lastBoundary;
            if (last != nullptr) {
                Report(lint, Locate(lint.file, child), "repeated-section",
                       Name(child) + " section repeated in " + Name(vibrator) +
                               " (the previous one is at line " +
                               std::to_string(Locate(lint.file, last).line) +
                               "): each replaces the one before, so only the last is read");
            }
            last = child;
            if (lra) {
                CheckLra(lint, child);
            } else {
                CheckBoundary(lint, child);
            }
        } else if (kel::NameIs(child, kel::kAWaveSection)) {
            CheckAWave(lint, child, tally);
        } else {
            CheckUnknownChild(lint, vibrator, child, sections);
        }
    }
    // Waits for the end of the loop, because a later AWAVE section can still add waves or replace
    // the wave count.
    CheckWaveNum(lint, tally);
}

// Reports an element that ends the reading of the file, and how many vibrators are lost with it:
// with 0 later ones the message ends at "here", with 3 it adds "so the 3 vibrator elements after
// it". Children and attribute values are not checked.
void CheckRefusedVibrator(Lint& lint, const xmlNode* vibrator, std::size_t laterVibrators) {
    std::string message = Name(vibrator) + " has no attribute 'TYPE': the library refuses it and " +
                          "stops reading the file here";
    if (laterVibrators == 1) {
        message += ", so the vibrator element after it is not read either";
    } else if (laterVibrators > 1) {
        message += ", so the " + std::to_string(laterVibrators) +
                   " vibrator elements after it are not read either";
    }
    Report(lint, Locate(lint.file, vibrator), "missing-type", message);
    // Nothing of the element is read; only a name that was meant as TYPE explains the refusal.
    std::vector<const char*> required;
    for (const kel::AttributeRow& row : kel::kAttributes) {
        if (row.required) required.push_back(row.name);
    }
    CheckAttributeNames(lint, vibrator, required, false);
}

}  // namespace vibdesc
