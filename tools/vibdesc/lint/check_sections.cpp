// Lint's checks of the sections of a vibrator element: LRA, BOUNDARY and AWAVE.
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

#include "core/number_text.h"
#include "core/text.h"
#include "core/wave_count.h"
#include "kel_vibrator_desc.h"
#include "lint/rules.h"
#include "reader/description_schema.h"
#include "reader/number_text.h"
#include "reader/xml.h"

namespace vibdesc {

using kel::AsChars;
using kel::AsXml;

// Walks the children in document order and checks each one that has a name and a text. An element
// is checked as one number; any other kind of node is reported as a parameter the file did not
// mean to declare. `seen` maps a parameter name to the latest element that bears it.
void CheckLra(Lint& lint, const xmlNode* section) {
    std::map<std::string, const xmlNode*> seen;
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->name == nullptr) continue;  // skipped by the library
        const kel::NodeText text(child);
        if (!text) continue;
        const std::string name = AsChars(child->name);
        if (child->type != XML_ELEMENT_NODE) {
            Report(lint, LocateText(lint, child), "section-stray-node",
                   NodeKind(child) + " inside " + Name(section) + " becomes a parameter named " +
                           Name(name.c_str()) + " = " + FloatText(kel::ReadFloat(text.get())));
            // A stray node is not entered in `seen`, so an element of the same name behind it is
            // not called a repetition.
            continue;
        }
        const std::string what = "LRA parameter " + Name(name.c_str());
        // Looked up before `seen[name]` is assigned below: that assignment overwrites the entry
        // `earlier` points to, and the report would then give the child's own line as the previous
        // one.
        const auto earlier = seen.find(name);
        if (earlier != seen.end()) {
            Report(lint, Locate(lint.file, child), "repeated-parameter",
                   what + " is repeated (the previous one is at line " +
                           std::to_string(Locate(lint.file, earlier->second).line) +
                           "): the last value, " + FloatText(kel::ReadFloat(text.get())) +
                           ", wins");
        }
        // Recorded ahead of the nesting check, so that a parameter skipped there still counts as
        // the previous one. With three of a name, the third is reported against the second.
        seen[name] = child;
        if (CheckNested(lint, child, what, text.get())) continue;
        CheckSingleNumber(lint, NumberSite{child, nullptr, what}, text.get());
    }
}

// Unlike an LRA parameter, the text here is a list, so "1,2" is two numbers rather than one with
// text behind it. Names are not compared: two lists of one name pass without a report.
void CheckBoundary(Lint& lint, const xmlNode* section) {
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->name == nullptr) continue;
        const kel::NodeText text(child);
        if (!text) continue;
        if (child->type != XML_ELEMENT_NODE) {
            Report(lint, LocateText(lint, child), "section-stray-node",
                   NodeKind(child) + " inside " + Name(section) +
                           " becomes a boundary list named " + Name(child));
            continue;
        }
        const std::string what = "boundary list " + Name(child);
        if (CheckNested(lint, child, what, text.get())) continue;
        CheckNumberList(lint, NumberSite{child, nullptr, what}, text.get());
    }
}

// Both vectors take their size from the library's own empty description, so that a slot number
// indexes either of them. Sections are then added to the one tally, which must be made anew for
// another vibrator.
AWaveTally NewAWaveTally() {
    AWaveTally tally;
    tally.waves.assign(KelVibratorAWaveDesc().mWaveLengths.size(), 0);
    tally.slotNamedBy.assign(tally.waves.size(), nullptr);
    return tally;
}

namespace {

// A LENGTH above the number of samples: a caller that trusts LENGTH reads past them. A shorter
// LENGTH is a wave played in part, which the library's own example uses.
void CheckLengthAgainstSamples(Lint& lint, Location where, const std::string& what, float length,
                               const char* samples) {
    // The library's number list has one number more than it has commas.
    const std::size_t count =
            1 + static_cast<std::size_t>(std::count(samples, samples + std::strlen(samples), ','));
    // Written as a negated comparison so that a NaN, which compares false with everything, returns
    // here too. An infinite LENGTH has been reported by CheckSingleNumber already. Both sides are
    // doubles because a float cannot hold every count above 2^24. For "1,2,3" the count is 3: a
    // LENGTH of 3 passes and 4 is reported.
    if (!(static_cast<double>(length) > static_cast<double>(count)) || std::isinf(length)) return;
    Report(lint, where, "length-past-samples",
           "LENGTH " + FloatText(length) + " of " + what + " is more than its " +
                   Count(count, "sample", "samples") +
                   ": a caller that trusts LENGTH reads past the samples");
}

// Checks one strength element and adds its waves to `slot`. The tally outlives the call, so
// elements that fill the same slot add up, in this section or a later one. Both uses of `slot` as
// an index are guarded by the vector's size.
void CheckStrength(Lint& lint, const xmlNode* strength, std::size_t slot, AWaveTally& tally) {
    const std::string slotName = "slot " + std::to_string(slot);
    if (slot < tally.slotNamedBy.size()) {
        const xmlNode* first = tally.slotNamedBy[slot];
        if (first == nullptr) {
            // The first element stays the slot's reference: later ones are compared with it and do
            // not replace it. Two elements of the same name are no synonyms and pass.
            tally.slotNamedBy[slot] = strength;
        } else if (!xmlStrEqual(first->name, strength->name)) {
            Report(lint, Locate(lint.file, strength), "slot-synonyms",
                   Name(strength) + " and " + Name(first) + " (line " +
                           std::to_string(Locate(lint.file, first).line) + ") both fill " +
                           slotName + ": their waves add up in one table");
        }
    }
    // The slot has been claimed above by now, so a later synonym is still reported even though
    // this element adds no wave.
    if (strength->children == nullptr) {
        Report(lint, Locate(lint.file, strength), "empty-strength",
               Name(strength) + " holds no wave: the library logs an error and adds no wave to " +
                       slotName);
        return;
    }
    std::size_t index = 0;
    for (const xmlNode* child = strength->children; child != nullptr; child = child->next) {
        const kel::NodeText text(child);
        if (!text) continue;  // the library logs it and skips it
        // Counted behind the test for a text, so that a child the library skips takes no number
        // and the reports count waves from 1 as the library adds them. `index` starts again for
        // each element, while the slot's tally runs on.
        ++index;
        if (slot < tally.waves.size()) ++tally.waves[slot];
        const std::string what = "wave " + std::to_string(index) + " of " + Name(strength);
        if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) {
            Report(lint, Locate(lint.file, child), "wave-from-comment",
                   NodeKind(child) + " inside " + Name(strength) + " becomes " + what + " (" +
                           slotName + "), its text read as numbers");
            // The node has been counted as a wave, but its text is not checked number by number:
            // one report covers it.
            continue;
        }
        if (child->type != XML_ELEMENT_NODE) {
            Report(lint, LocateText(lint, child), "wave-from-text",
                   NodeKind(child) + " directly inside " + Name(strength) + " becomes " + what +
                           " (" + slotName + "): write each wave as an element of its own");
            CheckNumberList(lint, NumberSite{child, nullptr, what, true}, text.get());
            continue;
        }
        CheckAttributeNames(lint, child, {kel::kLengthAttribute}, false);
        if (const kel::AttributeText length(child, kel::kLengthAttribute); length) {
            const xmlAttr* attribute = xmlHasProp(child, AsXml(kel::kLengthAttribute));
            const std::string lengthWhat =
                    "attribute " + Name(kel::kLengthAttribute) + " of " + what;
            // The value returned is the one the library reads, even from a faulty text: "abc"
            // gives 0, which is never above the sample count and so brings no second report.
            const float value = CheckSingleNumber(
                    lint, NumberSite{child, attribute, lengthWhat, false, true}, length.get());
            CheckLengthAgainstSamples(lint, LocateInAttributeValue(lint.file, child, attribute, 0),
                                      what, value, text.get());
        }
        if (CheckNested(lint, child, what, text.get())) continue;
        // Marked as samples, so a value below zero is accepted and an infinity or NaN is reported
        // as a sample that cannot be played.
        CheckNumberList(lint, NumberSite{child, nullptr, what, true}, text.get());
    }
}

// Built from the same table that CheckAWave matches children against, so the names offered for an
// unknown child are those it accepts.
std::vector<const char*> AWaveChildNames() {
    std::vector<const char*> names = {kel::kAWaveFreqElement};
    for (const kel::StrengthSlotName& entry : kel::kStrengthSlots) names.push_back(entry.name);
    return names;
}

}  // namespace

// Adds one section to the tally, to be called in document order: what it leaves in `lastSection`,
// `waveNumAttribute` and `waveNum` is what CheckWaveNum judges once the last section is in.
void CheckAWave(Lint& lint, const xmlNode* section, AWaveTally& tally) {
    if (tally.lastSection != nullptr) {
        Report(lint, Locate(lint.file, section), "repeated-awave",
               Name(section) + " section repeated in " + Name(section->parent) +
                       " (the previous one is at line " +
                       std::to_string(Locate(lint.file, tally.lastSection).line) +
                       "): their tables add up, and the wave count is this one's");
    }
    ++tally.sections;
    tally.lastSection = section;
    // Cleared so that an earlier section's attribute does not stand for this one. `waveNum` keeps
    // its old value when the attribute is left out, so it may be read only while this pointer is
    // set.
    tally.waveNumAttribute = nullptr;
    if (const kel::AttributeText waveNum(section, kel::kWaveNumAttribute); waveNum) {
        tally.waveNumAttribute = xmlHasProp(section, AsXml(kel::kWaveNumAttribute));
        tally.waveNum = CheckInteger(lint, section, tally.waveNumAttribute, kel::kWaveNumAttribute,
                                     waveNum.get(), "the wave count of the fullest slot");
        CheckNotNegative(lint,
                         LocateInAttributeValue(lint.file, section, tally.waveNumAttribute, 0),
                         "attribute " + Name(kel::kWaveNumAttribute) + " of " + Name(section),
                         tally.waveNum.value);
    }
    CheckAttributeNames(lint, section, {kel::kWaveNumAttribute}, true);
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            CheckIgnoredText(lint, section, child);
            continue;
        }
        if (kel::NameIs(child, kel::kAWaveFreqElement)) {
            const kel::NodeText text(child);
            const std::string what = Name(child);
            if (!text || CheckNested(lint, child, what, text.get())) continue;
            // Not samples, but values that may not be negative: "-5" is reported here, where it
            // would pass in a wave.
            CheckNumberList(lint, NumberSite{child, nullptr, what, false, true}, text.get());
            continue;
        }
        const auto slot =
                std::find_if(std::begin(kel::kStrengthSlots), std::end(kel::kStrengthSlots),
                             [child](const kel::StrengthSlotName& entry) {
                                 return kel::NameIs(child, entry.name);
                             });
        if (slot != std::end(kel::kStrengthSlots)) {
            // The slot number comes from the table entry, not from the child's position, which is
            // how two names can lead to one slot.
            CheckStrength(lint, child, slot->slot, tally);
        } else {
            CheckUnknownChild(lint, section, child, AWaveChildNames());
        }
    }
}

// Compares the wave count of the last section with the waves tallied over the sections together,
// so it must run after the last CheckAWave of the vibrator.
void CheckWaveNum(Lint& lint, const AWaveTally& tally) {
    // Left out, WAVE_NUM is the wave count of the fullest slot. One without a number reads as 0,
    // and a caller gets that 0 as it gets any other WAVE_NUM.
    if (tally.waveNumAttribute == nullptr) return;
    const std::optional<WaveNumMismatch> mismatch =
            FindWaveNumMismatch(tally.waveNum.value, tally.waves);
    if (!mismatch) return;
    std::string message = "attribute " + Name(kel::kWaveNumAttribute) + " of " +
                          Name(tally.lastSection) + " reads as " +
                          std::to_string(tally.waveNum.value);
    message += mismatch->waves == 0
                       ? ", but no strength slot holds a wave"
                       : ", but the fullest strength slot, slot " + std::to_string(mismatch->slot) +
                                 ", holds " + Count(mismatch->waves, "wave", "waves");
    if (tally.sections > 1) message += " (the AWAVE sections of this vibrator add up)";
    // `lastSection` is not null here: CheckAWave sets it before it can set `waveNumAttribute`, and
    // both belong to the same section.
    Report(lint, LocateInAttributeValue(lint.file, tally.lastSection, tally.waveNumAttribute, 0),
           "wave-num-mismatch", message);
}

}  // namespace vibdesc
