// vibdesc lint: each check on a small file, the examples, agreement with the library, and the
// command itself (exit statuses, JSON, colour).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "lint/checks.h"
#include "lint/links.h"
#include "lint_check.h"
#include "reader/description_schema.h"
#include "reader/xml.h"
#include "support/fixture.h"

// Checks the description linter at two levels: in process through vibdesc::LintFile, and as the
// built command in a child process whose exit status, stdout and stderr are compared with
// expectations. Small string helpers build the XML, a TempFile holds it, and the diagnostics are
// reduced to (line, check) pairs so that whole lists can be compared in order. RunProgram starts
// both the command and the outside validators, and hands this environment on to them. On the host,
// results are also held against two schemas, the README and a SARIF validator; further tests
// compare the linter with what the library itself reads.
extern char** environ;

namespace {

using kel_test::TempFile;
using vibdesc::Diagnostic;
using vibdesc::Severity;

// (line, check) of each diagnostic, in order.
using Found = std::vector<std::pair<long, std::string>>;

// Every diagnostic that comes through here is also held against the table of checks: its name must
// be there and its severity must be the table's. A test that calls LintPath or LintXml therefore
// covers this without asking for it. A file that cannot be read is a failure but does not end the
// test, and whatever was collected is returned.
std::vector<Diagnostic> LintPath(const std::string& path) {
    std::vector<Diagnostic> diagnostics;
    std::string ioError;
    EXPECT_TRUE(vibdesc::LintFile(path, diagnostics, ioError)) << ioError;
    for (const Diagnostic& d : diagnostics) {
        // The lookup gives null for a name the table lacks; that is reported as a failure of its
        // own, because comparing severities would dereference the null.
        const vibdesc::CheckInfo* known = vibdesc::FindCheck(d.check);
        if (known == nullptr) {
            ADD_FAILURE() << "check not in the table: " << d.check;
        } else {
            EXPECT_EQ(known->severity, d.severity) << d.check;
        }
    }
    return diagnostics;
}

// The temporary file lives for this call alone. A test that needs the path afterwards, to look for
// it in a message or to pass it to the command, makes its own TempFile.
std::vector<Diagnostic> LintXml(const std::string& xml) {
    const TempFile file(xml);
    return LintPath(file.path());
}

Found Summary(const std::vector<Diagnostic>& diagnostics) {
    Found found;
    for (const Diagnostic& d : diagnostics) found.emplace_back(d.where.line, d.check);
    return found;
}

// Gives one line per diagnostic, such as "3:44 message [trailing-text]". It is mostly the text
// shown when an expectation fails, and an empty string stands for a file without diagnostics.
std::string Messages(const std::vector<Diagnostic>& diagnostics) {
    std::string text;
    for (const Diagnostic& d : diagnostics) {
        text += std::to_string(d.where.line) + ":" + std::to_string(d.where.column) + " " +
                d.message + " [" + d.check + "]\n";
    }
    return text;
}

// The vibrator elements start on line 3.
std::string File(const std::string& vibrators) {
    return "<?xml version=\"1.0\"?>\n<vibrators>\n" + vibrators + "\n</vibrators>\n";
}

// `vibrators` is wrapped by File before it is linted. `expected` is the whole list in order, so an
// empty one claims that lint says nothing at all about the case; `name` is used in failure
// messages alone.
struct Case {
    const char* name;
    std::string vibrators;
    Found expected;
};

// One vibrator element on line 3 with TYPE and PLATFORM, so that only the fault shows.
std::string Vibrator(const std::string& attributes, const std::string& children = "") {
    return "<v TYPE=\"t\" PLATFORM=\"p\" " + attributes + ">" + children + "</v>";
}

std::string Awave(const std::string& content, const std::string& attributes = "") {
    return Vibrator("", "<AWAVE " + attributes + ">" + content + "</AWAVE>");
}

// What a finished child left behind. stderr goes to a file in every run, so `err` stays apart from
// `out` even when stdout is a terminal.
struct ToolRun {
    // Stays -1 when the child was never started or was ended by a signal; 127 means that its
    // descriptors could not be set up or that the program could not be run.
    int status = -1;
    std::string out;
    std::string err;
};

// Declared ahead of its definition because the validators just below already need it. `argv[0]`
// has to be a full path, since the program is started without a search of PATH.
ToolRun RunProgram(std::vector<std::string> argv, const std::vector<std::string>& env,
                   bool terminal, const std::string& input);

// Warnings do not count, so RunCases also sends files that drew nothing but warnings to the
// validators.
bool HasError(const std::vector<Diagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Severity::kError; });
}

// The validators (xmllint, python3-jsonschema) and README are the host's; a device has none.
#if defined(__ANDROID__)
constexpr bool kOnHost = false;
#else
// A constant instead of a conditional block around the tests: the host-only code is still compiled
// for a device, and there it is skipped at run time.
constexpr bool kOnHost = true;
#endif

// xmllint as README's recipe runs it: entities substituted (without, the XSD validator stops at
// the first reference with an internal error), never the network.
ToolRun Xmllint(const char* option, const char* schema, const std::string& path) {
    return RunProgram({"/usr/bin/xmllint", "--noout", "--noent", "--nonet", option, schema, path},
                      {}, false, "");
}

// xmllint's verdict on a file against the schema that `vibdesc schema` prints.
ToolRun ValidateAgainstSchema(const std::string& path) {
    return Xmllint("--schema", SCHEMA_PATH, path);
}

// The same file with its root, its vibrator elements and their waves under the names that the
// XSD declares (the library leaves them free, and an XSD can only name an element), so that the
// XSD checks what is inside as the RELAX NG schema does whatever the names. A file that libxml2
// cannot parse is given as it is. Nothing where libxml2 is built without output (as the CI build
// of the newest libxml2 is, like a device's), which cannot write the renamed file.
std::optional<ToolRun> ValidateAgainstSchemaUnderItsNames(const std::string& path) {
#ifndef LIBXML_OUTPUT_ENABLED
    (void)path;
    return std::nullopt;
#else
    const kel::XmlDocument doc(xmlReadFile(
            path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr) return ValidateAgainstSchema(path);
    const auto elements = [](xmlNode* parent, auto each) {
        for (xmlNode* n = parent->children; n != nullptr; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) each(n);
        }
    };
    const auto isStrength = [](const xmlNode* n) {
        return std::any_of(
                std::begin(kel::kStrengthSlots), std::end(kel::kStrengthSlots),
                [n](const kel::StrengthSlotName& slot) { return kel::NameIs(n, slot.name); });
    };
    xmlNodeSetName(root, kel::AsXml("vibrators"));
    elements(root, [&](xmlNode* vibrator) {
        xmlNodeSetName(vibrator, kel::AsXml("vibrator"));
        elements(vibrator, [&](xmlNode* section) {
            if (!kel::NameIs(section, kel::kAWaveSection)) return;
            elements(section, [&](xmlNode* strength) {
                if (!isStrength(strength)) return;
                elements(strength, [](xmlNode* wave) { xmlNodeSetName(wave, kel::AsXml("wave")); });
            });
        });
    });
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc.get(), &bytes, &size);
    const kel::XmlString owned(bytes);
    const TempFile renamed(std::string(kel::AsChars(owned.get()), std::size_t(size)));
    return ValidateAgainstSchema(renamed.path());
#endif
}

std::string ReadAll(const std::string& path);

// xmllint's verdict on a file against the RELAX NG schema, which leaves the root's and the
// vibrator elements' names free as the library does.
ToolRun ValidateAgainstRelaxNg(const std::string& path) {
    return Xmllint("--relaxng", RELAXNG_PATH, path);
}

// (vibrator, slot) pairs, the vibrator counted from 1 and the slot from 0, as plot's ids count
// them.
using Marks = std::set<std::pair<int, int>>;

// The slots that lint's wave-num-mismatch names.
Marks LintedMarks(const std::vector<Diagnostic>& diagnostics) {
    static const std::regex named("slot ([0-9]+), holds");
    Marks marks;
    for (const Diagnostic& d : diagnostics) {
        if (d.check != "wave-num-mismatch") continue;
        std::smatch slot;
        marks.emplace(d.vibrator + 1,
                      std::regex_search(d.message, slot, named) ? std::stoi(slot[1]) : 0);
    }
    return marks;
}

// The slots that a picture marks.
Marks DrawnMarks(const std::string& svg) {
    static const std::regex marked("<g id=\"v([0-9]+)-slot([0-9]+)\" class=\"slot mismatch\">");
    Marks marks;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), marked); m != std::sregex_iterator();
         ++m) {
        marks.emplace(std::stoi((*m)[1]), std::stoi((*m)[2]));
    }
    return marks;
}

// plot, and plot --compare of the file with itself, mark the slots that lint warns of and no
// other: one rule decides both.
void ExpectPlotMarksWhatLintFinds(const std::string& path,
                                  const std::vector<Diagnostic>& diagnostics) {
    const Marks linted = LintedMarks(diagnostics);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{VIBDESC_PATH, "plot", path, "-o", "-"},
          std::vector<std::string>{VIBDESC_PATH, "plot", "--compare", path, path, "-o", "-"}}) {
        const ToolRun run = RunProgram(args, {}, false, "");
        EXPECT_EQ(DrawnMarks(run.out), linted) << args[2] << "\n" << Messages(diagnostics);
    }
}

bool Reports(const std::vector<Diagnostic>& diagnostics,
             std::initializer_list<const char*> checks) {
    return std::any_of(diagnostics.begin(), diagnostics.end(), [checks](const Diagnostic& d) {
        return std::find(checks.begin(), checks.end(), d.check) != checks.end();
    });
}

// Both schemas say of a file what lint says of it: what lint calls one of these errors is
// refused; a file without error, and without a name that lint calls unknown, validates, so that
// an editor never flags what lint accepts. A schema cannot tell a misspelt name from one that the
// library does not read, so it refuses both; a suppression speaks to lint alone. Lint's other
// errors lie in values and in nodes that a schema sees only in part (comments, repeated names).
void ExpectSchemasAgree(const std::string& path, const std::vector<Diagnostic>& diagnostics) {
    if (!kOnHost) return;
    const ToolRun relaxNg = ValidateAgainstRelaxNg(path);
    const ToolRun xsd = ValidateAgainstSchemaUnderItsNames(path).value_or(relaxNg);
    EXPECT_EQ(relaxNg.err.find("Unimplemented"), std::string::npos) << relaxNg.err;
    EXPECT_EQ(xsd.err.find("internal error"), std::string::npos) << xsd.err;
    const std::string said = Messages(diagnostics);
    if (Reports(diagnostics, {"xml-syntax", "missing-type", "name-case", "misspelt-name",
                              "repeated-section", "flag-read-as-false"})) {
        EXPECT_NE(xsd.status, 0) << said;
        EXPECT_NE(relaxNg.status, 0) << said;
    } else if (!HasError(diagnostics) &&
               !Reports(diagnostics, {"unknown-attribute", "unknown-element"}) &&
               ReadAll(path).find("vibdesc-lint:") == std::string::npos) {
        EXPECT_EQ(xsd.status, 0) << said << xsd.err;
        EXPECT_EQ(relaxNg.status, 0) << said << relaxNg.err;
    }
}

// Every case's diagnostics, the schemas' verdicts on it, and plot's marks.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(File(c.vibrators));
        const std::vector<Diagnostic> diagnostics = LintPath(file.path());
        EXPECT_EQ(Summary(diagnostics), c.expected) << Messages(diagnostics);
        ExpectSchemasAgree(file.path(), diagnostics);
        ExpectPlotMarksWhatLintFinds(file.path(), diagnostics);
    }
}

TEST(LintChecks, AttributeValues) {
    RunCases({
            {"integer without a number", Vibrator(R"(SAMPLE_RATE="fast")"), {{3, "no-number"}}},
            {"empty integer", Vibrator(R"(DESC_VER="")"), {{3, "no-number"}}},
            {"unit behind an integer",
             Vibrator(R"(SAMPLE_RATE="48000Hz")"),
             {{3, "trailing-text"}}},
            {"fraction", Vibrator(R"(DESC_VER="2.5")"), {{3, "not-an-integer"}}},
            {"exponent", Vibrator(R"(DESC_VER="1e3")"), {{3, "not-an-integer"}}},
            {"hexadecimal", Vibrator(R"(DESC_VER="0x10")"), {{3, "not-an-integer"}}},
            {"beyond 32 bits", Vibrator(R"(DESC_VER="99999999999")"), {{3, "out-of-range"}}},
            {"padded integer is clean", Vibrator(R"(SAMPLE_RATE=" 24000 " DESC_VER="-2")"), {}},
            {"True", Vibrator(R"(WEAK_VIBRATOR="True")"), {{3, "flag-read-as-false"}}},
            {"1 for true", Vibrator(R"(EXTERNAL_DRIVE="1")"), {{3, "flag-read-as-false"}}},
            {"padded true", Vibrator(R"(SUPPORT_SLICE_PLAY=" true")"), {{3, "flag-read-as-false"}}},
            {"False", Vibrator(R"(WEAK_VIBRATOR="False")"), {{3, "flag-spelling"}}},
            {"no for false", Vibrator(R"(SUPPORT_SLICE_PLAY="no")"), {{3, "flag-spelling"}}},
            {"0 for false", Vibrator(R"(WEAK_VIBRATOR="0")"), {{3, "flag-spelling"}}},
            {"haptic time without the flag",
             Vibrator(R"(GG_ON_HAPTIC_MS="30")"),
             {{3, "on-haptic-ms-ignored"}}},
            {"haptic time with a misspelt flag",
             Vibrator(R"(GG_ON_HAPTIC_ENABLE="TRUE" GG_ON_HAPTIC_MS="30")"),
             {{3, "flag-read-as-false"}, {3, "on-haptic-ms-ignored"}}},
            {"haptic time read when enabled",
             Vibrator(R"(GG_ON_HAPTIC_ENABLE="true" GG_ON_HAPTIC_MS="30ms")"),
             {{3, "trailing-text"}}},
            {"minimum above maximum",
             Vibrator(R"(SAMPLE_RATE_MIN="96000")"),
             {{3, "sample-rate-range"}}},
            {"rate below the minimum",
             Vibrator(R"(SAMPLE_RATE="4000")"),
             {{3, "sample-rate-range"}}},
            {"a rate without a number is not compared",
             Vibrator(R"(SAMPLE_RATE_MAX="x")"),
             {{3, "no-number"}}},
    });
}

TEST(LintChecks, NamesAndStructure) {
    RunCases({
            {"lower-case TYPE",
             R"(<v type="t" PLATFORM="p"/>)",
             {{3, "missing-type"}, {3, "name-case"}}},
            {"no PLATFORM", R"(<v TYPE="t"/>)", {{3, "missing-platform"}}},
            {"unknown attribute", Vibrator(R"(COLOR="red")"), {{3, "unknown-attribute"}}},
            {"lower-case section", Vibrator("", "\n<lra/>"), {{4, "name-case"}}},
            {"unknown child", Vibrator("", "\n<NOTES/>"), {{4, "unknown-element"}}},
            {"text in a vibrator",
             Vibrator("", "\nSAMPLE_RATE=1<!-- fine -->"),
             {{4, "ignored-text"}}},
            {"comments and text between vibrators are passed over",
             "<!-- a -->\n" + Vibrator("") + "\n<?pi x?>text\n<v TYPE=\"u\" PLATFORM=\"p\"/>",
             {}},
            {"empty root", "", {{2, "no-vibrators"}}},
            {"second LRA",
             Vibrator("", "\n<LRA><A>1</A></LRA>\n<LRA/>"),
             {{5, "repeated-section"}}},
            {"second BOUNDARY",
             Vibrator("", "\n<BOUNDARY/>\n<BOUNDARY/>"),
             {{5, "repeated-section"}}},
            {"two AWAVE sections add up",
             Vibrator("", "<AWAVE/>\n<AWAVE/>"),
             {{4, "repeated-awave"}}},
    });
}

TEST(LintChecks, Sections) {
    RunCases({
            {"repeated parameter",
             Vibrator("", "<LRA><A>1</A>\n<A>2</A></LRA>"),
             {{4, "repeated-parameter"}}},
            {"comment in LRA",
             Vibrator("", "<LRA>\n<!-- Hz --><A>1</A></LRA>"),
             {{4, "section-stray-node"}}},
            {"text in BOUNDARY",
             Vibrator("", "<BOUNDARY><B>1</B>\n1,2</BOUNDARY>"),
             {{4, "section-stray-node"}}},
            {"parameter with junk",
             Vibrator("", "<LRA><A>12abc</A></LRA>"),
             {{3, "trailing-text"}}},
            {"parameter without a number",
             Vibrator("", "<LRA><A>abc</A></LRA>"),
             {{3, "no-number"}}},
            {"empty parameter", Vibrator("", "<LRA><A/></LRA>"), {{3, "no-number"}}},
            {"two numbers in a parameter",
             Vibrator("", "<LRA><A>1,2</A></LRA>"),
             {{3, "separator"}}},
            {"parameter beyond float",
             Vibrator("", "<LRA><A>1e39</A></LRA>"),
             {{3, "out-of-range"}}},
            {"clean parameters", Vibrator("", "<LRA><A> -7.5e-1 </A><B>0</B></LRA>"), {}},
            {"blanks between numbers",
             Vibrator("", "<BOUNDARY><B>1,\n2 3</B></BOUNDARY>"),
             {{4, "separator"}}},
            {"semicolon", Vibrator("", "<BOUNDARY><B>1;2</B></BOUNDARY>"), {{3, "separator"}}},
            {"empty field", Vibrator("", "<BOUNDARY><B>1,,3</B></BOUNDARY>"), {{3, "empty-field"}}},
            {"trailing comma",
             Vibrator("", "<BOUNDARY><B>1,2,</B></BOUNDARY>"),
             {{3, "empty-field"}}},
            {"empty list", Vibrator("", "<BOUNDARY><B></B></BOUNDARY>"), {{3, "empty-field"}}},
            {"field without a number",
             Vibrator("", "<BOUNDARY><B>1,x</B></BOUNDARY>"),
             {{3, "no-number"}}},
            {"too small for a float",
             Vibrator("", "<BOUNDARY><B>1e-50,0e5,0x0p1</B></BOUNDARY>"),
             {{3, "out-of-range"}}},
            {"nested element",
             Vibrator("", "<BOUNDARY><B><x>1</x><x>2</x></B></BOUNDARY>"),
             {{3, "nested-element"}}},
            {"clean list over lines",
             Vibrator("", "<BOUNDARY><B> 1 ,\n\t-2.5e3 ,0x10</B><B>4</B></BOUNDARY>"),
             {}},
    });
}

TEST(LintChecks, AWave) {
    RunCases({
            {"strength without waves", Awave("\n<Fs24/>"), {{4, "empty-strength"}}},
            {"comment in a strength element",
             Awave("<Fs48><w>1</w>\n<!-- 2 --></Fs48>"),
             {{4, "wave-from-comment"}}},
            {"text in a strength element", Awave("<Fs48>\n1,2</Fs48>"), {{4, "wave-from-text"}}},
            {"blank strength element is a wave of 0",
             Awave("<Fs48> </Fs48>"),
             {{3, "wave-from-text"}, {3, "empty-field"}}},
            {"lower-case slot", Awave("\n<fs48/>"), {{4, "name-case"}}},
            {"capitalised frequencies", Awave("\n<AWAVEFREQ>1</AWAVEFREQ>"), {{4, "name-case"}}},
            {"unknown AWAVE child", Awave("\n<Fs96/>"), {{4, "unknown-element"}}},
            {"lower-case WAVE_NUM", Awave("", R"(wave_num="0")"), {{3, "name-case"}}},
            {"unknown AWAVE attribute", Awave("", R"(SPEED="2")"), {{3, "unknown-attribute"}}},
            {"lower-case LENGTH", Awave("<Fs8><w\nlength=\"2\">1</w></Fs8>"), {{4, "name-case"}}},
            {"LENGTH with a unit",
             Awave("<Fs8><w LENGTH=\"2ms\">1,2</w></Fs8>"),
             {{3, "trailing-text"}}},
            {"wave with junk", Awave("<Fs8><w>1,2x</w></Fs8>"), {{3, "trailing-text"}}},
            {"LENGTH past the samples",
             Awave("<Fs8><w LENGTH=\"9\">1,2,3,4,5,6,7,8</w><w LENGTH=\"3.5\">1,2,3</w></Fs8>"),
             {{3, "length-past-samples"}, {3, "length-past-samples"}}},
            {"LENGTH of the samples, or short of them",
             Awave("<Fs8><w LENGTH=\"3\">1,2,3</w><w LENGTH=\"2.5\">1,2,3</w></Fs8>"),
             {}},
            {"frequencies with semicolons",
             Awave("<AWaveFreq>150;170</AWaveFreq>"),
             {{3, "separator"}}},
            {"WAVE_NUM above the fullest slot",
             Awave("<Fs48><w>1</w></Fs48>", R"(WAVE_NUM="2")"),
             {{3, "wave-num-mismatch"}}},
            {"WAVE_NUM without a number, and no waves",
             Awave("", R"(WAVE_NUM="all")"),
             {{3, "no-number"}}},
            {"WAVE_NUM without a number reads as 0 against the waves",
             Awave("<Fs48><w>1</w></Fs48>", R"(WAVE_NUM="all")"),
             {{3, "no-number"}, {3, "wave-num-mismatch"}}},
            {"WAVE_NUM against two fullest slots names the first",
             Awave("<Fs24><w>1</w></Fs24><Fs8><w>1</w></Fs8>", R"(WAVE_NUM="3")"),
             {{3, "wave-num-mismatch"}}},
            {"WAVE_NUM of the fullest slot",
             Awave("<Fs48><w>1</w></Fs48><MiniStrength><w>1</w><w>2</w></MiniStrength>",
                   R"(WAVE_NUM="2")"),
             {}},
    });
}

// Where the library loses what was written, or reads what no device can use.
TEST(LintChecks, ValuesLostOrUnusable) {
    RunCases({
            {"thousands separator", Vibrator(R"(DESC_VER="2,000")"), {{3, "magnitude-lost"}}},
            {"metric prefix", Vibrator(R"(DESC_VER="2k")"), {{3, "magnitude-lost"}}},
            {"prefix before a unit",
             Vibrator(R"(SAMPLE_RATE_MIN="8 kHz")"),
             {{3, "magnitude-lost"}}},
            {"prefix on a parameter",
             Vibrator("", "<LRA><F0>0.17k</F0></LRA>"),
             {{3, "magnitude-lost"}}},
            {"a unit alone is no prefix",
             Vibrator("", "<LRA><F0>170 Hz</F0></LRA>"),
             {{3, "trailing-text"}}},
            {"a decimal fraction of three digits",
             Vibrator(R"(DESC_VER="2.000")"),
             {{3, "trailing-text"}}},
            {"negative sample rate",
             Vibrator(R"(SAMPLE_RATE="-48000" SAMPLE_RATE_MIN="-96000")"),
             {{3, "negative-value"}, {3, "negative-value"}}},
            {"negative haptic time",
             Vibrator(R"(GG_ON_HAPTIC_ENABLE="true" GG_ON_HAPTIC_MS="-5")"),
             {{3, "negative-value"}}},
            {"negative LENGTH",
             Awave("<Fs8><w LENGTH=\"-4\">1</w></Fs8>"),
             {{3, "negative-value"}}},
            {"negative WAVE_NUM",
             Awave("", R"(WAVE_NUM="-1")"),
             {{3, "negative-value"}, {3, "wave-num-mismatch"}}},
            {"nan and inf samples",
             Awave("<Fs8><w>1,nan,\n-inf</w></Fs8>"),
             {{3, "non-finite-sample"}, {4, "non-finite-sample"}}},
            {"inf is no LRA parameter a device can use",
             Vibrator("", "<LRA><A>inf</A></LRA>"),
             {{3, "non-finite-value"}}},
            {"empty TYPE", R"(<v TYPE="" PLATFORM="p"/>)", {{3, "empty-or-padded"}}},
            {"padded PLATFORM", R"(<v TYPE="t" PLATFORM=" p"/>)", {{3, "empty-or-padded"}}},
            {"one TYPE twice",
             Vibrator("") + "\n" + Vibrator("DESC_VER=\"2\""),
             {{4, "duplicate-type"}}},
            {"slot synonyms",
             Awave("<Fs48><w>1</w></Fs48>\n<DefaultStrength><w>2</w></DefaultStrength>"),
             {{4, "slot-synonyms"}}},
            {"misspelt attribute", Vibrator(R"(SAMPLE_RAET="1")"), {{3, "misspelt-name"}}},
            {"misspelt section", Vibrator("", "\n<BOUNDRY/>"), {{4, "misspelt-name"}}},
            {"misspelt slot", Awave("\n<Fs42/>"), {{4, "misspelt-name"}}},
            {"misspelt LENGTH", Awave("<Fs8><w LENTGH=\"2\">1</w></Fs8>"), {{3, "misspelt-name"}}},
            {"a name far from any is unknown",
             Vibrator(R"(SPEED="1")"),
             {{3, "unknown-attribute"}}},
            {"schema location is no attribute of ours",
             "<v xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" TYPE=\"t\" PLATFORM=\"p\" "
             "xsi:noNamespaceSchemaLocation=\"vibrators.xsd\"/>",
             {}},
    });
    const std::vector<Diagnostic> typo = LintXml(File(Awave("<Fs42/>")));
    ASSERT_EQ(typo.size(), 1u);
    EXPECT_NE(typo[0].message.find("did you mean 'Fs48', 'Fs24' or 'Fs12'?"), std::string::npos)
            << typo[0].message;
}

// Every number that the library reads, found through its tables of attributes, sections and
// slots, is checked for a value that no device can use, and the message gives what the library
// reads there: a number added to the tables is checked with the rest.
TEST(LintChecks, EveryNumberIsCheckedForAValueNoDeviceCanUse) {
    struct Site {
        std::string what;
        std::function<std::string(const std::string&)> vibrator;     // `text` in place
        std::function<std::string(const KelVibratorDesc&)> reading;  // the library's, as text
        const char* nonFinite;  // what "inf" and "nan" give there
        bool negativeUnusable;
        bool integer = false;  // read by atoi's rules, to its point
    };
    std::vector<Site> sites;
    const kel::AttributeRow* enable = nullptr;
    for (const kel::AttributeRow& row : kel::kAttributes) {
        if (row.flagField == &KelVibratorDesc::mGoogleOnHapticEnable) enable = &row;
    }
    ASSERT_NE(enable, nullptr);
    for (const kel::AttributeRow& row : kel::kAttributes) {
        if (row.kind != kel::AttributeKind::kInteger) continue;
        const std::string before =
                row.onlyWhenOnHapticEnabled ? std::string(enable->name) + "=\"true\" " : "";
        sites.push_back({row.name,
                         [before, &row](const std::string& text) {
                             return Vibrator(before + row.name + "=\"" + text + "\"");
                         },
                         [&row](const KelVibratorDesc& read) {
                             return std::to_string(read.*row.integerField);
                         },
                         // An integer is read by atoi's rules: "inf" holds no number.
                         "no-number",
                         // A description's version is a name of a format, not a quantity.
                         row.integerField != &KelVibratorDesc::mDescVer, true});
    }
    const std::string lra = kel::kLraSection;
    for (const std::string name : {"F0", "RDC"}) {
        sites.push_back({lra + " " + name,
                         [lra, name](const std::string& text) {
                             return Vibrator("", "<" + lra + "><" + name + ">" + text + "</" +
                                                         name + "></" + lra + ">");
                         },
                         [name](const KelVibratorDesc& read) {
                             return vibdesc::FloatText(read.mLraParas.at(name));
                         },
                         "non-finite-value", false});
    }
    const std::string boundary = kel::kBoundarySection;
    sites.push_back({boundary,
                     [boundary](const std::string& text) {
                         return Vibrator(
                                 "", "<" + boundary + "><B>1," + text + "</B></" + boundary + ">");
                     },
                     [](const KelVibratorDesc& read) {
                         return vibdesc::FloatText(read.mBoundaryParas.at("B").at(1));
                     },
                     "non-finite-value", false});
    const std::string freq = kel::kAWaveFreqElement;
    sites.push_back({freq,
                     [freq](const std::string& text) {
                         return Awave("<" + freq + ">150," + text + "</" + freq + ">");
                     },
                     [](const KelVibratorDesc& read) {
                         return vibdesc::FloatText(read.mAWaveDesc.mAWaveFreq.at(1));
                     },
                     "non-finite-value", true});
    for (const kel::StrengthSlotName& slot : kel::kStrengthSlots) {
        const std::string name = slot.name;
        const std::size_t index = slot.slot;
        sites.push_back({name + " " + kel::kLengthAttribute,
                         [name](const std::string& text) {
                             return Awave("<" + name + "><w " + kel::kLengthAttribute + "=\"" +
                                          text + "\">1,2</w></" + name + ">");
                         },
                         [index](const KelVibratorDesc& read) {
                             return vibdesc::FloatText(read.mAWaveDesc.mWaveLengths[index].at(0));
                         },
                         "non-finite-value", true});
        sites.push_back({name + " samples",
                         [name](const std::string& text) {
                             return Awave("<" + name + "><w>1," + text + "</w></" + name + ">");
                         },
                         [index](const KelVibratorDesc& read) {
                             return vibdesc::FloatText(
                                     read.mAWaveDesc.mWaveParas[index].at(0).at(1));
                         },
                         "non-finite-sample", false});
    }
    for (const Site& site : sites) {
        // A minus before zero digits alone reads as zero, which is not below zero; one before a
        // fraction does not.
        for (const std::string text : {"inf", "-inf", "nan", "infinity", "+INF", "-nan Hz", "-2",
                                       "-0.25", "2", "-0", "-0.000"}) {
            if (site.integer && text == "-0.25") continue;  // no integer: not-an-integer
            SCOPED_TRACE(site.what + " = \"" + text + "\"");
            const std::string vibrator = site.vibrator(text);
            const std::string reading = site.reading(kel_test::ParseOne(kel_test::Root(vibrator)));
            const bool negative = text == "-2" || text == "-0.25";
            const char* expected = text == "2" || (text.rfind("-0", 0) == 0 && !negative) ? nullptr
                                   : negative ? (site.negativeUnusable ? "negative-value" : nullptr)
                                              : site.nonFinite;
            std::vector<Diagnostic> errors = LintXml(File(vibrator));
            errors.erase(std::remove_if(errors.begin(), errors.end(),
                                        [](const Diagnostic& d) {
                                            return d.severity != Severity::kError;
                                        }),
                         errors.end());
            if (expected == nullptr) {
                EXPECT_EQ(Messages(errors), "");
                continue;
            }
            ASSERT_EQ(errors.size(), 1u) << Messages(errors);
            EXPECT_EQ(errors[0].check, expected) << Messages(errors);
            EXPECT_NE(errors[0].message.find("reads as " + reading), std::string::npos)
                    << Messages(errors);
        }
    }
}

// A TYPE repeats across the files of one run as within one file.
TEST(LintChecks, TypeAcrossTheFilesOfARun) {
    const TempFile first(File(Vibrator("")));
    const TempFile second(File("\n" + Vibrator("")));
    // Carries what earlier files declared into later calls. LintPath passes no run, so the files
    // of the other in-process tests never see each other's TYPEs.
    vibdesc::LintRun run;
    std::vector<Diagnostic> diagnostics;
    std::string ioError;
    ASSERT_TRUE(vibdesc::LintFile(first.path(), diagnostics, ioError, &run));
    // Has to hold for the next step too: the same vector goes into the second call, and the
    // summary after it must contain the second file's diagnostics alone.
    EXPECT_TRUE(diagnostics.empty()) << Messages(diagnostics);
    ASSERT_TRUE(vibdesc::LintFile(second.path(), diagnostics, ioError, &run));
    ASSERT_EQ(Summary(diagnostics), (Found{{4, "duplicate-type"}})) << Messages(diagnostics);
    // The diagnostic stands at the second vibrator, and its message points back to the first with
    // path and line.
    EXPECT_NE(diagnostics[0].message.find(first.path() + ":3"), std::string::npos)
            << diagnostics[0].message;
}

// Suppressions stand where the library reads nothing; elsewhere, or naming no check, they warn.
TEST(LintChecks, Suppressions) {
    const std::string unknown = Vibrator(R"(COLOR="red")");
    RunCases({
            {"for the next vibrator element",
             "<!-- vibdesc-lint: disable=unknown-attribute -->\n" + unknown + "\n" +
                     "<v TYPE=\"u\" PLATFORM=\"p\" COLOR=\"red\"/>",
             {{5, "unknown-attribute"}}},
            {"several checks",
             "<!-- vibdesc-lint: disable=unknown-attribute,missing-platform -->"
             "<v TYPE=\"t\" COLOR=\"red\"/>",
             {}},
            {"an unknown check",
             "<!-- vibdesc-lint: disable=unknown-atribute -->\n" + unknown,
             {{3, "bad-suppression"}, {4, "unknown-attribute"}}},
            {"an unknown directive",
             "<!-- vibdesc-lint: enable=name-case -->" + Vibrator(""),
             {{3, "bad-suppression"}}},
            {"after the last vibrator",
             Vibrator("") + "\n<!-- vibdesc-lint: disable=no-number -->",
             {{4, "bad-suppression"}}},
            {"inside a vibrator element",
             Vibrator(R"(COLOR="red")", "\n<!-- vibdesc-lint: disable=unknown-attribute -->"),
             {{3, "unknown-attribute"}, {4, "bad-suppression"}}},
            {"with a reason",
             "<!-- vibdesc-lint: disable=unknown-attribute,missing-platform - bench unit, "
             "no platform yet -->"
             "<v TYPE=\"t\" COLOR=\"red\"/>",
             {}},
            {"a reason without its dashes is no directive",
             "<!-- vibdesc-lint: disable=missing-platform bench unit -->"
             "<v TYPE=\"t\"/>",
             {{3, "bad-suppression"}, {3, "bad-suppression"}}},
            {"unused for the next vibrator element",
             "<!-- vibdesc-lint: disable=unknown-attribute,no-number - old -->\n" + unknown,
             {{3, "unused-suppression"}}},
            {"unused for the whole file",
             "\n<!-- vibdesc-lint: disable-file=separator -->\n" + Vibrator(""),
             {{4, "unused-suppression"}}},
    });
    const std::string file =
            "<?xml version=\"1.0\"?>\n<!-- vibdesc-lint: disable-file=unknown-attribute "
            "-->\n<vibrators>\n" +
            unknown + "\n" + unknown + "\n</vibrators>\n";
    const std::vector<Diagnostic> whole = LintXml(file);
    EXPECT_EQ(Summary(whole), (Found{{5, "duplicate-type"}})) << Messages(whole);
    const std::vector<Diagnostic> misspelt =
            LintXml(File("<!-- vibdesc-lint: disable=unknown-atribute -->" + unknown));
    ASSERT_FALSE(misspelt.empty());
    EXPECT_NE(misspelt[0].message.find("did you mean 'unknown-attribute'?"), std::string::npos)
            << misspelt[0].message;
}

// A comment behind a vibrator element, on the line where it ends, covers that element, as a
// trailing comment covers its line in other linters; elsewhere it covers the next one.
TEST(LintChecks, SuppressionsCoverTheElementTheyTrail) {
    const auto flag = [](const char* type) {
        return "<v TYPE=\"" + std::string(type) + "\" PLATFORM=\"p\" WEAK_VIBRATOR=\"True\"/>";
    };
    const std::string unknown = "<v TYPE=\"u\" PLATFORM=\"p\" COLOR=\"red\"/>";
    const std::string off = "<!-- vibdesc-lint: disable=flag-read-as-false -->";
    RunCases({
            {"behind the element",
             flag("a") + " " + off + "\n" + flag("b"),
             {{4, "flag-read-as-false"}}},
            {"behind the end tag of an element of several lines",
             "<v TYPE=\"a\" PLATFORM=\"p\"\n   WEAK_VIBRATOR=\"True\">\n</v>" + off + "\n" +
                     flag("b"),
             {{6, "flag-read-as-false"}}},
            {"behind another comment behind the element",
             flag("a") + " <!-- an old unit --> " + off + "\n" + flag("b"),
             {{4, "flag-read-as-false"}}},
            {"behind the last element",
             flag("a") + "\n" + flag("b") + "  " + off,
             {{3, "flag-read-as-false"}}},
            {"on a line of its own, for the next element",
             flag("a") + "\n" + off + "\n" + flag("b"),
             {{3, "flag-read-as-false"}}},
            {"between two elements on one line, for the next one",
             flag("a") + off + flag("b"),
             {{3, "flag-read-as-false"}}},
            {"hiding nothing behind its element",
             unknown + " " + off + "\n" + flag("a"),
             {{3, "unknown-attribute"}, {3, "unused-suppression"}, {4, "flag-read-as-false"}}},
    });
    const std::vector<Diagnostic> unused = LintXml(File(unknown + " " + off + "\n" + flag("a")));
    ASSERT_EQ(unused.size(), 3u) << Messages(unused);
    EXPECT_NE(unused[1].message.find("for vibrator element 1,"), std::string::npos)
            << unused[1].message;
}

TEST(LintChecks, NotWellFormed) {
    const std::vector<Diagnostic> diagnostics = LintXml("<r>\n<v TYPE=\"a\">\n</r>\n");
    ASSERT_FALSE(diagnostics.empty());
    EXPECT_EQ(diagnostics[0].check, "xml-syntax");
    EXPECT_EQ(diagnostics[0].where.line, 3);
    EXPECT_NE(diagnostics[0].message.find("mismatch"), std::string::npos) << diagnostics[0].message;
    // An empty file is no XML to check: it cannot be read, in the words of every command.
    const TempFile empty("");
    // LintFile is called directly here, because LintPath would count the expected refusal as a
    // failure.
    std::vector<Diagnostic> none;
    std::string ioError;
    EXPECT_FALSE(vibdesc::LintFile(empty.path(), none, ioError));
    EXPECT_EQ(ioError, "is empty");
}

// Bytes that are no UTF-8 are said in the tool's words at their place: no "indicate encoding !",
// no second line of libxml2's.
TEST(LintChecks, AnEncodingErrorIsSaidWhereItStands) {
    const std::vector<Diagnostic> latin1 =
            LintXml("<vibrators>\n<v TYPE=\"A\" PLATFORM=\"caf\xe9\"/>\n</vibrators>\n");
    ASSERT_FALSE(latin1.empty());
    EXPECT_EQ(latin1[0].check, "xml-syntax");
    EXPECT_EQ(latin1[0].where.line, 2);
    EXPECT_EQ(latin1[0].where.column, 26);
    EXPECT_EQ(latin1[0].message.rfind("bytes that ", 0), 0u) << latin1[0].message;
    EXPECT_NE(latin1[0].message.find("declare the encoding it is in"), std::string::npos)
            << latin1[0].message;
    for (const Diagnostic& d : latin1) {
        EXPECT_EQ(d.message.find('\n'), std::string::npos) << d.message;
        EXPECT_EQ(d.message.find(" !"), std::string::npos) << d.message;
    }
}

TEST(LintChecks, MessagesNameElementAttributeAndValue) {
    const std::vector<Diagnostic> integer = LintXml(File(Vibrator(R"(SAMPLE_RATE="48000Hz")")));
    ASSERT_EQ(integer.size(), 1u);
    EXPECT_EQ(integer[0].message,
              "attribute 'SAMPLE_RATE' of 'v' is \"48000Hz\": the trailing \"Hz\" is ignored and "
              "it reads as 48000");
    const std::vector<Diagnostic> noNumber = LintXml(File(Vibrator(R"(SAMPLE_RATE_MAX="fast")")));
    ASSERT_EQ(noNumber.size(), 1u);
    EXPECT_NE(noNumber[0].message.find("not the default 48000"), std::string::npos);

    const std::vector<Diagnostic> stop =
            LintXml(File(Vibrator("") + "\n<v PLATFORM=\"p\"/>\n" + Vibrator("") + Vibrator("")));
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_NE(stop[0].message.find("the 2 vibrator elements after it are not read"),
              std::string::npos)
            << stop[0].message;

    // A blank text is named by its blanks: `text ""` would say that nothing stands there.
    const std::vector<Diagnostic> blank = LintXml(File(Awave("<Fs48>\n\t</Fs48>")));
    EXPECT_NE(Messages(blank).find("blank text \"\\n\\t\" directly inside 'Fs48'"),
              std::string::npos)
            << Messages(blank);

    // Control characters are escaped and long values cut.
    const std::vector<Diagnostic> list = LintXml(File(Vibrator(
            "", "<BOUNDARY><B>1\t2 3333333333333333333333333333333333333333333</B></BOUNDARY>")));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0].message.find("\"1\\t2 333"), std::string::npos) << list[0].message;
    EXPECT_NE(list[0].message.find("...\""), std::string::npos) << list[0].message;
}

// Columns count bytes from 1 and point at the offending part where the text is written as it is
// read; text with references falls back to its element.
TEST(LintChecks, ColumnsPointAtTheFault) {
    const std::string xml =
            File("<v TYPE=\"t\" PLATFORM=\"p\"\n"
                 "   SAMPLE_RATE=\"48000Hz\">\n"
                 "  <BOUNDARY><B>1,\n"
                 "    2 3</B></BOUNDARY>\n"
                 "  <LRA><F0>&#49;x</F0><?pi <?pi ?></LRA>\n"
                 "</v>");
    const std::vector<Diagnostic> diagnostics = LintXml(xml);
    ASSERT_EQ(diagnostics.size(), 4u) << Messages(diagnostics);
    EXPECT_EQ(diagnostics[0].where.line, 4);
    EXPECT_EQ(diagnostics[0].where.column, 22);  // the "Hz"
    EXPECT_EQ(diagnostics[1].where.line, 6);
    EXPECT_EQ(diagnostics[1].where.column, 7);  // the "3"
    EXPECT_EQ(diagnostics[2].where.line, 7);
    EXPECT_EQ(diagnostics[2].where.column, 8);  // <F0>
    EXPECT_EQ(diagnostics[3].where.line, 7);
    EXPECT_EQ(diagnostics[3].where.column, 23);  // the processing instruction, not its data
}

TEST(LintExamples, MistakesGiveExactlyTheirDiagnostics) {
    const Found expected = {
            {24, "trailing-text"},
            {25, "no-number"},
            {26, "not-an-integer"},
            {27, "flag-read-as-false"},
            {28, "flag-spelling"},
            {29, "name-case"},
            {30, "on-haptic-ms-ignored"},
            {31, "unknown-attribute"},
            {36, "sample-rate-range"},
            {38, "name-case"},
            {49, "repeated-section"},
            {51, "separator"},
            {52, "trailing-text"},
            {53, "repeated-parameter"},
            {62, "separator"},
            {63, "empty-field"},
            {63, "empty-field"},
            {64, "no-number"},
            {65, "out-of-range"},
            {66, "section-stray-node"},
            {69, "unknown-element"},
            {79, "missing-platform"},
            {80, "wave-num-mismatch"},
            {81, "separator"},
            {84, "wave-from-comment"},
            {85, "length-past-samples"},
            {85, "trailing-text"},
            {87, "name-case"},
            {90, "wave-from-text"},
            {91, "empty-strength"},
            {100, "duplicate-type"},
            {100, "sample-rate-range"},
            {100, "magnitude-lost"},
            {100, "misspelt-name"},
            {102, "magnitude-lost"},
            {104, "misspelt-name"},
            {113, "missing-type"},
            {113, "name-case"},
    };
    const std::vector<Diagnostic> diagnostics = LintPath(EXAMPLES_DIR "/mistakes.xml");
    EXPECT_EQ(Summary(diagnostics), expected) << Messages(diagnostics);
}

TEST(LintExamples, TheRealisticExampleIsClean) {
    // Compared as text and not as a Summary, so that a failure prints the unexpected messages in
    // full.
    EXPECT_EQ(Messages(LintPath(EXAMPLES_DIR "/vibrators.xml")), "");
    if (kOnHost) {
        const ToolRun validation = ValidateAgainstSchema(EXAMPLES_DIR "/vibrators.xml");
        EXPECT_EQ(validation.status, 0) << validation.err;
    }
}

// The schema is no blank cheque: it refuses what lint calls an error in the places it declares.
TEST(LintSchema, RefusesWhatLintCallsAnErrorWhereItKnowsTheNames) {
    if (!kOnHost) GTEST_SKIP() << "xmllint is a host program";
    // The attribute faults sit on an element named <vibrator>, while the faults inside AWAVE and
    // LRA sit under <v>. The second group shows that both schemas look into the sections whatever
    // the vibrator element is called.
    const char* const refused[] = {
            R"(<vibrator PLATFORM="p"/>)",
            R"(<vibrator TYPE="t" SAMPLE_RATE="fast"/>)",
            R"(<vibrator TYPE="t" WEAK_VIBRATOR="True"/>)",
            R"(<v TYPE="t"><AWAVE WAVE_NUM="all"/></v>)",
            R"(<v TYPE="t"><AWAVE><Fs8><wave>1,,2</wave></Fs8></AWAVE></v>)",
            R"(<v TYPE="t"><AWAVE><Fs8><wave LENGTH="">1</wave></Fs8></AWAVE></v>)",
            R"(<v TYPE="t"><AWAVE><AWaveFreq>fast</AWaveFreq></AWAVE></v>)",
            R"(<v TYPE="t"><LRA>text<A>1</A></LRA></v>)",
    };
    // All three must refuse each entry: lint with an error, and both schemas with a status other
    // than 0. A warning from lint would not be enough.
    for (const char* vibrator : refused) {
        const TempFile file(File(vibrator));
        EXPECT_TRUE(HasError(LintPath(file.path()))) << vibrator;
        EXPECT_NE(ValidateAgainstSchema(file.path()).status, 0) << vibrator;
        EXPECT_NE(ValidateAgainstRelaxNg(file.path()).status, 0) << vibrator;
    }
}

// Every name that the library knows, in each place where it reads names: the name itself
// validates, and what lint calls a misspelling of it (another case, a letter dropped, doubled or
// swapped) is refused by both schemas.
TEST(LintSchema, EveryKnownNameAndItsMisspellings) {
    if (!kOnHost) GTEST_SKIP() << "xmllint is a host program";
    struct Place {
        std::vector<std::string> names;
        std::function<std::string(const std::string&)> file;  // the vibrator element
    };
    // Each attribute but TYPE and PLATFORM, which every vibrator here has, with a value that lint
    // passes without error.
    std::vector<std::string> attributes;
    std::map<std::string, std::string> values;
    for (const kel::AttributeRow& row : kel::kAttributes) {
        if (row.required || row.absentFormat != nullptr) continue;
        attributes.push_back(row.name);
        values[row.name] = row.kind == kel::AttributeKind::kFlag      ? "true"
                           : row.kind == kel::AttributeKind::kInteger ? "24000"
                                                                      : "d";
    }
    std::vector<std::string> awaveChildren = {kel::kAWaveFreqElement};
    for (const kel::StrengthSlotName& slot : kel::kStrengthSlots)
        awaveChildren.push_back(slot.name);
    const std::vector<Place> places = {
            {attributes,
             [&values](const std::string& name) {
                 const auto known = values.find(name);
                 return Vibrator(name + "=\"" + (known != values.end() ? known->second : "1") +
                                 "\"");
             }},
            {{"TYPE", "PLATFORM"},
             [](const std::string& name) {
                 return std::string("<v ") + (name == "TYPE" ? "PLATFORM" : "TYPE") + "=\"p\" " +
                        name + "=\"t\"/>";
             }},
            {{kel::kLraSection, kel::kBoundarySection, kel::kAWaveSection},
             [](const std::string& name) { return Vibrator("", "<" + name + "/>"); }},
            {{kel::kWaveNumAttribute},
             [](const std::string& name) { return Awave("", name + "=\"0\""); }},
            {awaveChildren,
             [](const std::string& name) {
                 return Awave("<" + name + ">" +
                              (name == kel::kAWaveFreqElement ? "1" : "<w>1</w>") + "</" + name +
                              ">");
             }},
            {{kel::kLengthAttribute},
             [](const std::string& name) {
                 return Awave("<Fs8><w " + name + "=\"1\">1</w></Fs8>");
             }},
    };
    for (const Place& place : places) {
        for (const std::string& name : place.names) {
            std::string lower = name;
            std::string upper = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::string swapped = name;
            std::swap(swapped[1], swapped[2]);
            std::string doubled = name;
            doubled.insert(doubled.size() / 2, 1, doubled[doubled.size() / 2]);
            for (const std::string& written :
                 {name, lower, upper, swapped, doubled, name.substr(0, name.size() - 1)}) {
                SCOPED_TRACE(name + " written " + written);
                const TempFile file(File(place.file(written)));
                const std::vector<Diagnostic> diagnostics = LintPath(file.path());
                if (written == name) {
                    EXPECT_FALSE(HasError(diagnostics)) << Messages(diagnostics);
                } else if (written == lower) {
                    EXPECT_TRUE(Reports(diagnostics, {"name-case"})) << Messages(diagnostics);
                }
                ExpectSchemasAgree(file.path(), diagnostics);
            }
        }
    }
}

// The .xml files of `folder`, in name order. (readdir of a 32-bit build without large-file offsets
// stops at the first entry whose inode does not fit, and found no file at all on armhf.)
std::vector<std::string> XmlFilesIn(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".xml") paths.push_back(entry.path().string());
    }
    EXPECT_FALSE(error) << folder << ": " << error.message();
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Both schemas on every description file of the tests: the examples and the test data, those
// that use entities among them.
TEST(LintSchema, AgreesWithLintOnEveryFixtureFile) {
    if (!kOnHost) GTEST_SKIP() << "xmllint is a host program";
    std::size_t files = 0;
    for (const std::string& folder : {std::string(EXAMPLES_DIR), kel_test::DataPath("")}) {
        for (const std::string& path : XmlFilesIn(folder)) {
            SCOPED_TRACE(path);
            ExpectSchemasAgree(path, LintPath(path));
            ++files;
        }
    }
    EXPECT_GE(files, 5u);
}

// The library reads any root and vibrator element names; the RELAX NG schema accepts them and
// still checks what is inside, where the XSD knows only <vibrators> and <vibrator>.
TEST(LintSchema, RelaxNgTakesTheNamesTheLibraryTakes) {
    if (!kOnHost) GTEST_SKIP() << "xmllint is a host program";
    const std::string example = ReadAll(EXAMPLES_DIR "/vibrators.xml");
    // Works on the text and not on a parsed tree. The blank in "<vibrator " keeps that pattern
    // from matching the start of the "<vibrators>" tag, so it relies on each vibrator element in
    // the example having a blank behind its name.
    const auto renamed = [&example](const std::string& root, const std::string& vibrator) {
        std::string text = example;
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"<vibrators>", "<" + root + ">"},
              {"</vibrators>", "</" + root + ">"},
              {"<vibrator ", "<" + vibrator + " "},
              {"</vibrator>", "</" + vibrator + ">"}}) {
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
                text.replace(at, from.size(), to);
                // Goes on behind the inserted text. The first pair of names replaces each tag with
                // itself, so a search that resumed at the same place would find it again without
                // end.
                at += to.size();
            }
        }
        return text;
    };
    for (const auto& [root, vibrator] :
         {std::pair<std::string, std::string>{"vibrators", "vibrator"},
          {"VIBRATORS", "VIBRATOR"},
          {"V", "V"},
          {"devices", "actuator"}}) {
        SCOPED_TRACE(root + "/" + vibrator);
        const TempFile good(renamed(root, vibrator));
        EXPECT_FALSE(HasError(LintPath(good.path())));
        const ToolRun accepted = ValidateAgainstRelaxNg(good.path());
        EXPECT_EQ(accepted.status, 0) << accepted.err;
        EXPECT_EQ(accepted.err.find("Unimplemented"), std::string::npos) << accepted.err;
        // The RELAX NG schema has to accept each pair of names, the XSD the usual pair alone; the
        // comparison below fails when the XSD is too strict and also when it is too lax.
        const bool usualNames = root == "vibrators" && vibrator == "vibrator";
        EXPECT_EQ(ValidateAgainstSchema(good.path()).status == 0, usualNames);
        // Inside a vibrator of another name the values are still checked.
        std::string bad = renamed(root, vibrator);
        // 19 is the length of SAMPLE_RATE="48000" with its quotes. The example must contain
        // exactly this text: if it were missing, find would return npos and replace would throw
        // std::out_of_range.
        bad.replace(bad.find("SAMPLE_RATE=\"48000\""), 19, "SAMPLE_RATE=\"fast\"");
        const TempFile refused(bad);
        EXPECT_TRUE(HasError(LintPath(refused.path())));
        EXPECT_NE(ValidateAgainstRelaxNg(refused.path()).status, 0);
    }
}

// The linter's model of a file against what the library makes of it: the wave count it expects
// is the library's own, and the vibrators it counts are the ones the library reads.
TEST(LintAgreesWithTheLibrary, WaveCountOfTheFullestSlot) {
    const char* const shapes[] = {
            "<Fs48> </Fs48>",
            "<Fs48><w>1</w><!-- c --><w>2</w></Fs48><Fs12><w>1</w></Fs12>",
            "<Fs48><w>1</w><?pi?><![CDATA[2]]></Fs48>",
            "<Fs24><w>1</w><w>2</w></Fs24><StrongStrength><w>3</w></StrongStrength><Fs24/>",
            "<Fs8>1,2<w>3</w>4</Fs8><AWaveFreq>1</AWaveFreq><Other><w>1</w><w>2</w></Other>",
    };
    for (const char* shape : shapes) {
        const KelVibratorDesc read = kel_test::ParseOne(kel_test::Root(Awave(shape)));
        const int32_t count = read.mAWaveDesc.mWaveNum;
        for (const int32_t waveNum : {count, count + 1}) {
            const TempFile file(File(Awave(shape, "WAVE_NUM=\"" + std::to_string(waveNum) + "\"")));
            const std::vector<Diagnostic> diagnostics = LintPath(file.path());
            ExpectPlotMarksWhatLintFinds(file.path(), diagnostics);
            const bool mismatch =
                    std::any_of(diagnostics.begin(), diagnostics.end(),
                                [](const Diagnostic& d) { return d.check == "wave-num-mismatch"; });
            EXPECT_EQ(mismatch, waveNum != count) << shape << " with WAVE_NUM " << waveNum;
        }
    }
}

// The examples drawn as lint fixtures are: plot marks what lint warns of.
TEST(LintAgreesWithPlot, TheExamplesAreMarkedWhereLintWarns) {
    std::size_t files = 0;
    for (const std::string& path : XmlFilesIn(EXAMPLES_DIR)) {
        ExpectPlotMarksWhatLintFinds(path, LintPath(path));
        ++files;
    }
    EXPECT_GE(files, 2u);
    // mistakes.xml warns of its WAVE_NUM, so that the comparison has a mark to find.
    EXPECT_FALSE(LintedMarks(LintPath(EXAMPLES_DIR "/mistakes.xml")).empty());
}

// libxml2 2.9 hands over a run of blanks that its input buffer ends in as text, which LRA reads
// as an entry: lint reads the file in the library's pieces, and sees what the library reads.
TEST(LintAgreesWithTheLibrary, ALongRunOfBlanks) {
    const std::string lra = "<LRA><F0>1</F0>" + std::string(9000, ' ') + "<F1>2</F1></LRA>";
    const KelVibratorDesc read = kel_test::ParseOne(kel_test::Root(Vibrator("", lra)));
    const Found entry = {{3, "section-stray-node"}};
    EXPECT_EQ(Summary(LintXml(File(Vibrator("", lra)))),
              read.mLraParas.count("text") == 1 ? entry : Found());
}

TEST(LintAgreesWithTheLibrary, VibratorsAfterARefusedOne) {
    const std::string vibrators = "<!-- c -->" + Vibrator("") + "text<?pi?>\n<v/>\n" +
                                  Vibrator("") + "<!-- c -->" + Vibrator("");
    const kel_test::ParseResult read = kel_test::ParseXml(File(vibrators));
    EXPECT_EQ(read.descs.size(), 1u);
    const std::vector<Diagnostic> diagnostics = LintXml(File(vibrators));
    ASSERT_EQ(Summary(diagnostics), (Found{{4, "missing-type"}}));
    EXPECT_NE(diagnostics[0].message.find("the 2 vibrator elements after it"), std::string::npos);
}

// ---- The command ----

std::string ReadAll(const std::string& path) {
    // Opened as binary so that the bytes arrive unchanged. A file that cannot be opened gives an
    // empty string and no failure here; the caller's own comparison has to notice.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `vibdesc COMMAND args...` with stdout on a pipe-like file or on a terminal, in the test's
// environment less NO_COLOR and TERM, plus `env`; `input` arrives on stdin through a pipe.
ToolRun RunProgram(std::vector<std::string> argv, const std::vector<std::string>& env,
                   bool terminal, const std::string& input) {
    ToolRun run;
    // Both output files exist before the child starts, so it can open them without creating them.
    // Files are used instead of pipes because a pipe that nobody empties would stop a child with
    // much output, while this side is still writing input or waiting for the exit.
    const TempFile out("");
    const TempFile err("");
    std::vector<std::string> envv;
    // The two variables that decide about colour are dropped, so a result does not depend on where
    // the tests run. The "=" is part of the comparison: TERMINFO, for one, is kept.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "NO_COLOR=", 9) != 0 && std::strncmp(*e, "TERM=", 5) != 0) {
            envv.emplace_back(*e);
        }
    }
    // Added, not merged. A name in `env` that the test's own environment also has would stand
    // twice, except for NO_COLOR and TERM, which were taken out above.
    envv.insert(envv.end(), env.begin(), env.end());
    std::vector<char*> argp;
    // The pointers lead into the strings of `argv`, which is this function's own copy. Neither
    // vector of strings may change from here on until the child has been started.
    for (std::string& a : argv) argp.push_back(&a[0]);
    // execve takes no lengths and finds the end of each array by its null pointer; the
    // environment's array gets one as well.
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envv) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    int master = -1;
    int slave = -1;
    if (terminal) {
        // O_NOCTTY, here and for the other end, keeps the pseudo-terminal from becoming the test's
        // own controlling terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return run;
        }
        // Held open here too, so that the terminal's output outlives the child.
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    // Without this, writing to a child that has already closed its input would end the whole test
    // program; ignored, the write returns an error and the loop below stops. The setting stays for
    // the rest of the process, and the child inherits it, as ignored signals stay ignored across
    // execve.
    std::signal(SIGPIPE, SIG_IGN);  // a child that never reads its input
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return run;
    }
    const pid_t pid = fork();
    // The child's branch ends in execve or _exit and never returns into the test. The argument
    // arrays were built before the fork, so what is left to do here is opening and duplicating
    // descriptors.
    if (pid == 0) {
        const int in = pipeFds[0];
        ::close(pipeFds[1]);
        const int outFd = terminal ? slave : ::open(out.path().c_str(), O_WRONLY);
        const int errFd = ::open(err.path().c_str(), O_WRONLY);
        if (in < 0 || outFd < 0 || errFd < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 ||
            ::dup2(errFd, 2) < 0) {
            // _exit instead of exit, so that the child neither runs the test program's exit
            // handlers nor writes out a second copy of its buffered output.
            _exit(127);
        }
        ::execve(argp[0], argp.data(), envp.data());
        // Reached when execve failed, as it does not return otherwise. The caller sees status 127,
        // the number a shell uses for a command it cannot find.
        _exit(127);
    }
    ::close(pipeFds[0]);
    // The inputs are small enough for the pipe's buffer, or the child reads as it goes.
    for (std::size_t written = 0; written < input.size();) {
        // A write to a pipe may take fewer bytes than offered, so each round offers what is left
        // and moves on by the number taken.
        const ssize_t n = ::write(pipeFds[1], input.data() + written, input.size() - written);
        // A child may end or close its input without reading it all. That is no failure of the
        // run, and its status and output are collected all the same.
        if (n <= 0) break;
        written += std::size_t(n);
    }
    ::close(pipeFds[1]);
    // The write end has been closed on this side just above, and the child closed its copy first
    // thing. A child that reads to the end of its input therefore sees that end; with a copy still
    // open it would wait for more, and the wait below would not return.
    int wstatus = 0;
    // A signal that arrives here interrupts the wait without the child having ended, so the call
    // is repeated for EINTR and for no other error.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.err = ReadAll(err.path());
    if (terminal) {
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        // This side still holds the slave open, so a blocking read would wait for more instead of
        // ending; made non-blocking, it returns an error once the buffer is empty. The reading
        // starts after the child has ended, so a run on a terminal must print no more than the
        // terminal's buffer holds.
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
            run.out.append(buffer, std::size_t(n));
        }
        ::close(slave);
        ::close(master);
    } else {
        run.out = ReadAll(out.path());
    }
    return run;
}

ToolRun RunLint(std::vector<std::string> args, const std::vector<std::string>& env = {},
                bool terminal = false, const std::string& input = "") {
    // The program's path has to come first, since RunProgram uses the first string both as the
    // file to run and as the child's argv[0].
    args.insert(args.begin(), {VIBDESC_PATH, "lint"});
    return RunProgram(args, env, terminal, input);
}

// These three files are the same but for the vibrator's attributes, and they stand for the three
// outcomes: no diagnostics, one warning and one error.
const std::string kClean = File(Vibrator(""));
// Gives one trailing-text warning at 3:44. The attributes start at column 26, the value 13 bytes
// later at 39, and "Hz" follows the five digits.
const std::string kWarning = File(Vibrator(R"(SAMPLE_RATE="48000Hz")"));
// Gives a no-number error: a value without a number is an error, where a number with text behind
// it is a warning.
const std::string kError = File(R"(<v TYPE="e" PLATFORM="p" SAMPLE_RATE="fast"/>)");

TEST(LintCommand, ExitStatus) {
    const TempFile clean(kClean);
    const TempFile warning(kWarning);
    const TempFile error(kError);
    const TempFile falseAsZero(File(Vibrator(R"(WEAK_VIBRATOR="0")")));
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
            {{clean.path()}, 0},
            {{warning.path()}, 0},
            {{falseAsZero.path()}, 0},
            {{"--werror", warning.path()}, 1},
            {{clean.path(), error.path()}, 1},
            {{"--format", "json", error.path()}, 1},
            {{}, 2},
            {{"--format", "xml", clean.path()}, 2},
            {{"--no-such-option", clean.path()}, 2},
            {{error.path(), "/nonexistent/vibrators.xml"}, 2},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunLint(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(run.status, c.status) << shown << "\n" << run.out << run.err;
    }
    EXPECT_EQ(RunLint({"--help"}).status, 0);
}

// A file that the library reads nothing of, or stops in, fails however its checks are hidden.
TEST(LintCommand, BrokenReadingFailsEvenWhenHidden) {
    const TempFile malformed(File("<v TYPE=\"t\" PLATFORM=\"p\">"));
    const TempFile stopped(File(Vibrator("") + "<v PLATFORM=\"p\"/>"));
    // Starts from the same content as `stopped`; the comment inserted next makes the file itself
    // ask for silence, where `stopped` is silenced from the command line.
    std::string quiet = File(Vibrator("") + "<v PLATFORM=\"p\"/>");
    // Inserted directly behind the declaration, because an XML declaration must be the very first
    // thing in a file.
    quiet.insert(quiet.find("?>") + 2, "<!-- vibdesc-lint: disable-file=missing-type -->");
    const TempFile stoppedQuietly(quiet);
    const TempFile stoppedNext(File(Vibrator("") + "<!-- vibdesc-lint: disable=missing-type -->"
                                                   "<v PLATFORM=\"p\"/>"));
    // In each case the finding that explains the failure is hidden, by an option or by a comment,
    // so stdout holds nothing, or an empty array for JSON. The status must still be 1, so that a
    // build does not pass on a file the library gives up on.
    const struct {
        std::vector<std::string> args;
        std::string out;  // stdout, exactly
    } cases[] = {
            {{"--disable", "xml-syntax", malformed.path()}, ""},
            {{"--enable", "no-number", malformed.path()}, ""},
            {{"--disable", "missing-type", "--format", "json", stopped.path()}, "[]\n"},
            {{stoppedQuietly.path()}, ""},
            {{stoppedNext.path()}, ""},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunLint(c.args);
        EXPECT_EQ(run.status, 1) << c.args.back() << "\n" << run.out << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// A file named twice is read once; TYPEs are compared across files only for --device.
TEST(LintCommand, FilesOnceAndTypesAcrossThemOnlyForADevice) {
    // Has one fault so that its output shows how often it was read: one line for each time.
    const TempFile first(File(Vibrator(R"(COLOR="red")")));
    const TempFile second(File(Vibrator("")));
    // The same file under another spelling, such as /tmp/./x for /tmp/x. Comparing the arguments
    // as strings would not find that they are one file.
    const std::string dotted = first.path().substr(0, first.path().rfind('/')) + "/./" +
                               first.path().substr(first.path().rfind('/') + 1);
    const ToolRun twice = RunLint({first.path(), dotted, first.path()});
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(twice.out.rfind(first.path() + ":3:", 0), 0u) << twice.out;
    EXPECT_EQ(std::count(twice.out.begin(), twice.out.end(), '\n'), 1) << twice.out;
    const ToolRun apart = RunLint({first.path(), second.path()});
    EXPECT_EQ(apart.out.find("duplicate-type"), std::string::npos) << apart.out;
    // The first file is named again at the end. It must not be taken for a further vibrator of the
    // same TYPE, and the message for the second file must point to the first. Column 4 is where
    // TYPE starts behind "<v ".
    const ToolRun device = RunLint({"--device", first.path(), second.path(), first.path()});
    EXPECT_EQ(device.status, 0) << device.err;
    EXPECT_NE(device.out.find(second.path() +
                              ":3:4: warning: TYPE \"t\" of 'v' is also the TYPE "
                              "of the vibrator at " +
                              first.path() + ":3"),
              std::string::npos)
            << device.out;
}

// The second file is checked although the first could not be read. Its error would give status 1,
// but the unreadable file makes it 2.
TEST(LintCommand, UnreadableFileIsNamedAndTheOthersAreStillChecked) {
    const TempFile error(kError);
    const ToolRun run = RunLint({"/nonexistent/vibrators.xml", error.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("/nonexistent/vibrators.xml: no such file"), std::string::npos)
            << run.err;
    EXPECT_NE(run.out.find(error.path() + ":3:"), std::string::npos) << run.out;
}

TEST(LintCommand, PlainTextOffATerminalOrWithNoColor) {
    const TempFile file(kWarning);
    const std::string expected = file.path() +
                                 ":3:44: warning: attribute 'SAMPLE_RATE' of 'v' is \"48000Hz\": "
                                 "the trailing \"Hz\" is ignored and it reads as 48000 "
                                 "[trailing-text]\n";
    EXPECT_EQ(RunLint({file.path()}).out, expected);
    // A TERM that can show colours changes nothing while stdout is a file.
    EXPECT_EQ(RunLint({file.path()}, {"TERM=xterm"}).out, expected);
    // On a terminal the line ends in CR LF; the text is the same.
    const ToolRun noColor = RunLint({file.path()}, {"TERM=xterm", "NO_COLOR=1"}, true);
    EXPECT_EQ(noColor.out.find('\033'), std::string::npos) << noColor.out;
    // Compared without the final line feed, the one place where the terminal's output differs.
    EXPECT_EQ(noColor.out.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));
    const ToolRun colour = RunLint({file.path()}, {"TERM=xterm"}, true);
    EXPECT_NE(colour.out.find("\033["), std::string::npos) << colour.out;
}

// NO_COLOR counts only when set and not empty; --color overrides the environment either way.
TEST(LintCommand, ColourChoice) {
    const TempFile file(kWarning);
    // RunProgram removes NO_COLOR and TERM from the inherited environment, so each row states
    // completely what the command sees. In the first row NO_COLOR is set but empty, and the output
    // is coloured all the same.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool terminal;
        bool coloured;
    } cases[] = {
            {{}, {"TERM=xterm", "NO_COLOR="}, true, true},
            {{}, {"TERM=dumb"}, true, false},
            {{"--color=never"}, {"TERM=xterm"}, true, false},
            {{"--color=always"}, {}, false, true},
            {{"--color=always"}, {"NO_COLOR=1"}, false, true},
            {{"--color=auto"}, {"TERM=xterm", "NO_COLOR=1"}, true, false},
            {{"--color=auto"}, {"TERM=xterm"}, false, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(file.path());
        const ToolRun run = RunLint(args, c.env, c.terminal);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        for (const std::string& e : c.env) shown += e + " ";
        EXPECT_EQ(run.out.find("\033[") != std::string::npos, c.coloured) << shown << run.out;
    }
    EXPECT_EQ(RunLint({"--color=sometimes", file.path()}).status, 2);
}

// A message that holds a line feed, from libxml2 or from the file's own bytes, stays on the
// diagnostic's one line: a file cannot forge a diagnostic of its own.
TEST(LintCommand, OneDiagnosticOneLine) {
    // Two ways to get foreign bytes into a message: an unfinished CDATA section whose text is
    // shaped like a diagnostic of its own, and a byte that is not valid UTF-8 in a file that
    // declares no encoding.
    const TempFile forged("<doc><![CDATA[\no.xml:9:9: error: forged [name-case]\n\n");
    const TempFile latin1("<?xml version=\"1.0\"?>\n<r>\xe9t\xe9</r>\n");
    for (const TempFile* file : {&forged, &latin1}) {
        const ToolRun text = RunLint({file->path()});
        const ToolRun json = RunLint({"--format", "json", file->path()});
        // With `false` for exceptions, text that is no JSON gives a discarded value instead of a
        // throw. The ASSERT below then fails with the output shown.
        const nlohmann::json diagnostics = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(diagnostics.is_array()) << json.out;
        ASSERT_FALSE(diagnostics.empty());
        std::istringstream lines(text.out);
        std::size_t count = 0;
        // Each line has to start with the file's path, and there must be as many lines as JSON has
        // diagnostics. A message that broke into two lines would fail on both counts.
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_EQ(line.rfind(file->path() + ":", 0), 0u) << line;
        }
        EXPECT_EQ(count, diagnostics.size()) << text.out;
        EXPECT_EQ(text.out.find("forged [name-case]\n"), std::string::npos) << text.out;
    }
}

// Standard input, named "-", is read once: as a file that cannot be opened twice is.
TEST(LintCommand, StandardInputIsReadOnce) {
    // stdin is a pipe here, so its bytes can be had once. A second reading, for instance to find
    // line numbers, would come back empty, and the position 3:44 would be lost.
    const ToolRun devStdin = RunLint({"/dev/stdin"}, {}, false, kWarning);
    EXPECT_EQ(devStdin.status, 0) << devStdin.out << devStdin.err;
    EXPECT_NE(devStdin.out.find("/dev/stdin:3:44: warning:"), std::string::npos) << devStdin.out;
    const ToolRun dash = RunLint({"-"}, {}, false, kError);
    EXPECT_EQ(dash.status, 1);
    EXPECT_EQ(dash.out.rfind("<stdin>:3:", 0), 0u) << dash.out << dash.err;
    // Differs from a regular file named twice, which is read once and passes: "-" given twice is
    // refused with status 2, although the content has no fault.
    EXPECT_EQ(RunLint({"-", "-"}, {}, false, kClean).status, 2) << "stdin cannot be read twice";
}

// Every column counts bytes, from the first byte behind a byte order mark: libxml2's own errors
// as much as the value checks.
TEST(LintChecks, ColumnsCountBytesBehindAByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& prefix : {std::string(), bom}) {
        const std::vector<Diagnostic> syntax = LintXml(prefix + "<a>\xc3\xa9\xc3\xa9\xc3\xa9</b>");
        ASSERT_FALSE(syntax.empty());
        EXPECT_EQ(syntax[0].where.line, 1);
        EXPECT_EQ(syntax[0].where.column, 14) << syntax[0].message;
        const std::vector<Diagnostic> value =
                LintXml(prefix + "<r><v TYPE=\"\xc3\xa9\" PLATFORM=\"p\" DESC_VER=\"1x\"/></r>");
        ASSERT_EQ(value.size(), 1u) << Messages(value);
        EXPECT_EQ(value[0].where.column, 41) << value[0].message;
        // The byte right behind the mark is the first column.
        const std::vector<Diagnostic> first = LintXml(prefix + "<v PLATFORM=\"p\"/>");
        ASSERT_EQ(first.size(), 1u) << Messages(first);
        EXPECT_EQ(first[0].check, "no-vibrators");
        EXPECT_EQ(first[0].where.column, 1) << first[0].message;
        EXPECT_EQ(first[0].where.characterColumn, 1) << first[0].message;
    }
}

// libxml2 counts lines within an entity's text and, in a file that it converts to UTF-8, counts
// bytes of the converted text: each diagnostic still names the file's own line.
// A CR LF and a lone CR each end a line, as LF does and as the language server counts them: a
// file with CR line ends was one line, every finding on line 1. libxml2's own complaint, the
// findings of the checks and --show-source's line all count so.
TEST(LintChecks, CrLfAndALoneCrEndLinesAsLfDoes) {
    const std::string findings =
            "<vibrators>\n<v TYPE=\"A\" PLATFORM=\"p\" SAMPLE_RAET=\"1\"/>\n\n"
            "<v TYPE=\"B\" PLATFORM=\"p\" COLOR=\"red\">\n<LRA><F0>1x</F0></LRA></v>\n"
            "</vibrators>\n";
    const std::string notWellFormed = "<vibrators>\n\n</vibrators>\n<after/>\n";
    const auto withLineEnd = [](const std::string& lf, const char* end) {
        std::string text;
        for (const char c : lf) text += c == '\n' ? std::string(end) : std::string(1, c);
        return text;
    };
    const auto places = [](const std::vector<Diagnostic>& diagnostics) {
        std::vector<std::tuple<long, long, std::string>> found;
        for (const Diagnostic& d : diagnostics) {
            found.emplace_back(d.where.line, d.where.column, d.check);
        }
        return found;
    };
    const auto expected = places(LintXml(findings));
    ASSERT_EQ(expected.size(), 3u) << Messages(LintXml(findings));
    const auto syntax = places(LintXml(notWellFormed));
    ASSERT_EQ(syntax.size(), 1u);
    EXPECT_EQ(std::get<0>(syntax[0]), 4);  // libxml2's "Extra content" at <after/>
    for (const char* end : {"\r\n", "\r"}) {
        const std::string text = withLineEnd(findings, end);
        EXPECT_EQ(places(LintXml(text)), expected) << Messages(LintXml(text));
        EXPECT_EQ(places(LintXml(withLineEnd(notWellFormed, end))), syntax);
        const TempFile file(text);
        const ToolRun run = RunLint({"--show-source", file.path()});
        EXPECT_NE(run.out.find(" 4 | <v TYPE=\"B\" PLATFORM=\"p\" COLOR=\"red\">\n"),
                  std::string::npos)
                << run.out;
    }
}

// libxml2 counts lines within an entity's text and, in a file that it converts to UTF-8, counts
// bytes of the converted text: each diagnostic still names the file's own line.
TEST(LintChecks, LinesAreTheFilesOwn) {
    struct PlaceCase {
        const char* name;
        std::string xml;
        long line;
        long column;  // 0: any
    };
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    // Character references in an entity's value are replaced when its declaration is read. The
    // entity's text therefore has ten line ends, while its declaration takes a single line of the
    // file.
    const std::string tenLineEnds = "&#10;&#10;&#10;&#10;&#10;&#10;&#10;&#10;&#10;&#10;";
    const std::vector<PlaceCase> cases = {
            // The error lies 10 lines into the entity's text; it is placed just behind its
            // reference, which ends at 5:14.
            {"error in a multi-line entity",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE vibrators [\n<!ENTITY e \"" + tenLineEnds +
                     "<!\\ c\">\n]>\n<vibrators>&e;</vibrators>\n",
             5, 15},
            {"syntax error in Latin-1", latin1 + "<r>\n\xe9\xe9\xe9\xe9</b>\n", 3, 0},
            {"value in Latin-1",
             latin1 + "<vibrators>\n<v TYPE=\"\xe9\" PLATFORM=\"p\" "
                      "SAMPLE_RATE=\"1x\"/>\n</vibrators>\n",
             3, 0},
            // libxml2 names the element "p:v" with no namespace: lint finds no tag of its own for
            // it, and libxml2's line is the element's.
            {"element with an undeclared prefix",
             "<vibrators>\n\n\n<p:v TYPE=\"t\" PLATFORM=\"p\" SAMPLE_RATE=\"1x\"/>\n</vibrators>\n",
             4, 0},
    };
    for (const PlaceCase& c : cases) {
        const std::vector<Diagnostic> diagnostics = LintXml(c.xml);
        ASSERT_FALSE(diagnostics.empty()) << c.name;
        EXPECT_EQ(diagnostics[0].where.line, c.line) << c.name << "\n" << Messages(diagnostics);
        if (c.column != 0) {
            EXPECT_EQ(diagnostics[0].where.column, c.column) << c.name;
        }
        // Looks at the later diagnostics as well: none may lie below the expected line, as one
        // would that had counted the ten lines inside the entity.
        for (const Diagnostic& d : diagnostics) EXPECT_LE(d.where.line, c.line) << c.name;
    }
    // The same in UTF-16, byte order mark first: each Latin-1 byte is its own code point.
    std::string utf16 = "\xFF\xFE";
    for (const char c :
         std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r>\n\xe9</b>\n")) {
        // Low byte first and a zero byte after it, the order that the leading FF FE announces.
        // This holds for code points below 256, which is all that the string contains.
        utf16 += c;
        utf16 += '\0';
    }
    const std::vector<Diagnostic> wide = LintXml(utf16);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide[0].where.line, 3) << Messages(wide);
}

// `utf8` in another encoding, by iconv, with no byte order mark.
std::string Encode(const std::string& utf8, const char* encoding) {
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no converter to " << encoding;
        return "";
    }
    std::string in = utf8;
    std::string out(4 * in.size() + 16, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    EXPECT_NE(iconv(converter, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1))
            << encoding;
    iconv_close(converter);
    out.resize(out.size() - toLeft);
    return out;
}

// The byte of UTF-8 text at a line and a column counted in characters, from 1.
std::size_t Utf8Offset(const std::string& text, long line, long characterColumn) {
    std::size_t at = 0;
    for (long l = 1; l < line; ++l) at = text.find('\n', at) + 1;
    for (long c = 1; c < characterColumn; ++c) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// Each diagnostic stands on its own line and at its own character in every encoding that libxml2
// reads, converted or not, and its byte offset is the file's: once libxml2 converted the file,
// a finding on an attribute got the line where its start tag ends, at column 1.
TEST(LintChecks, PositionsAreTheSameInEveryEncoding) {
    struct EncodingCase {
        const char* declared;
        const char* iconvName;
        std::string byteOrderMark;
    };
    const std::vector<EncodingCase> encodings = {
            {"ISO-8859-1", "ISO-8859-1", ""},   {"UTF-16", "UTF-16LE", "\xFF\xFE"},
            {"UTF-16", "UTF-16BE", "\xFE\xFF"}, {"UTF-16", "UTF-16LE", ""},
            {"UTF-16", "UTF-16BE", ""},         {"windows-1252", "WINDOWS-1252", ""},
            {"GB18030", "GB18030", ""},  // two bytes for an "\xc3\xa9"
    };
    const auto model = [](const std::string& encoding, const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
    };
    const std::string values =
            "<vibrators>\n"
            "<v TYPE=\"\xc3\xa9\" PLATFORM=\"p\" SAMPLE_RATE=\"1x\"\n"
            "   WEAK_VIBRATOR=\"True\"/>\n"
            "<!-- \xc3\xa9 --><v TYPE=\"b\" PLATFORM=\"p\" DESC_VER=\"2\xc3\xa9\">\n"
            "  <BOUNDARY><B>1,\xc3\xa9</B></BOUNDARY></v>\n"
            "</vibrators>\n";
    const std::string broken = "<r>\n<a>\xc3\xa9\xc3\xa9</b>\n</r>\n";
    for (const std::string& body : {values, broken}) {
        const std::vector<Diagnostic> reference = LintXml(model("UTF-8", body));
        ASSERT_FALSE(reference.empty());
        if (body == values) {
            // The attribute on the first line of a two-line start tag, and the one on its second.
            EXPECT_EQ(reference[0].where.line, 3) << Messages(reference);
            EXPECT_EQ(reference[0].where.characterColumn, 26) << Messages(reference);
            EXPECT_EQ(reference[2].where.line, 4) << Messages(reference);
            EXPECT_EQ(reference[2].where.column, 19) << Messages(reference);  // "True"
        }
        for (const EncodingCase& e : encodings) {
            const std::string text = model(e.declared, body);
            const std::string file = e.byteOrderMark + Encode(text, e.iconvName);
            const std::vector<Diagnostic> diagnostics = LintXml(file);
            const std::string name = std::string(e.iconvName) +
                                     (e.byteOrderMark.empty() ? "" : " with its byte order mark");
            ASSERT_EQ(diagnostics.size(), reference.size()) << name << "\n"
                                                            << Messages(diagnostics);
            for (std::size_t i = 0; i < diagnostics.size(); ++i) {
                const vibdesc::Location& got = diagnostics[i].where;
                const vibdesc::Location& want = reference[i].where;
                const std::string what = name + ": " + diagnostics[i].check;
                EXPECT_EQ(diagnostics[i].check, reference[i].check) << what;
                EXPECT_EQ(got.line, want.line) << what;
                EXPECT_EQ(got.characterColumn, want.characterColumn) << what;
                EXPECT_EQ(got.column, got.characterColumn) << what << ": columns count characters";
                const std::size_t at = Utf8Offset(text, want.line, want.characterColumn);
                EXPECT_EQ(got.offset,
                          static_cast<long>(e.byteOrderMark.size() +
                                            Encode(text.substr(0, at), e.iconvName).size()))
                        << what;
            }
        }
    }
}

// --show-source shows the line of a converted file as it reads, in UTF-8, its caret under the
// character.
TEST(LintCommand, ShowSourceShowsAConvertedLineInUtf8) {
    const TempFile file(
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<vibrators>\n"
            "<v TYPE=\"\xe9\" PLATFORM=\"p\" DESC_VER=\"1x\"/>\n</vibrators>\n");
    const ToolRun run = RunLint({"--show-source", file.path()});
    const std::string expected =
            " 3 | <v TYPE=\"\xc3\xa9\" PLATFORM=\"p\" DESC_VER=\"1x\"/>\n"
            "   | " +
            std::string(36, ' ') + "^\n";
    EXPECT_NE(run.out.find(":3:37: warning: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[trailing-text]\n" + expected), std::string::npos) << run.out;
}

// After a vibrator element without "TYPE" the library reads nothing more: no value of that
// element or of a later one "reads as" anything.
TEST(LintChecks, NothingReadsAsAnythingPastTheStop) {
    const std::vector<Diagnostic> diagnostics =
            LintXml(File(Vibrator("") + "\n<v PLATFORM=\"p\" SAMPLE_RATE=\"fast\"/>\n" +
                         "<v TYPE=\"u\" PLATFORM=\"p\" DESC_VER=\"x\"><LRA><A>b</A></LRA></v>"));
    ASSERT_EQ(Summary(diagnostics), (Found{{4, "missing-type"}})) << Messages(diagnostics);
    EXPECT_NE(diagnostics[0].message.find("the vibrator element after it is not read"),
              std::string::npos)
            << diagnostics[0].message;
}

TEST(LintCommand, JsonIsAnArrayOfDiagnostics) {
    const TempFile warning(kWarning);
    const TempFile error(kError);
    // Run on a terminal on purpose, where the text format would use colours. The terminal turns
    // each line feed into CR LF, which JSON's parser takes as blank space.
    const ToolRun run = RunLint({"--format", "json", warning.path(), error.path()}, {}, true);
    EXPECT_EQ(run.out.find('\033'), std::string::npos) << "JSON is never coloured";
    const nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out;
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 2u);
    // Compares the whole object, so a key that is added, dropped or renamed fails here, as does a
    // changed type such as a line given as a string.
    EXPECT_EQ(json[0], (nlohmann::json{{"file", warning.path()},
                                       {"line", 3},
                                       {"column", 44},
                                       {"severity", "warning"},
                                       {"message",
                                        "attribute 'SAMPLE_RATE' of 'v' is \"48000Hz\": "
                                        "the trailing \"Hz\" is ignored and it reads "
                                        "as 48000"},
                                       {"check", "trailing-text"}}));
    EXPECT_EQ(json[1]["file"], error.path());
    EXPECT_EQ(json[1]["severity"], "error");

    // A file without diagnostics must still give a valid document, the empty array, and not empty
    // output.
    const TempFile clean(kClean);
    EXPECT_EQ(nlohmann::json::parse(RunLint({"--format", "json", clean.path()}).out),
              nlohmann::json::array());
}

TEST(LintCommand, LibxmlMessagesBecomeDiagnosticsNotStderr) {
    const TempFile broken("<r>\n<v TYPE=\"a\">\n</r>\n");
    // The pattern further down has to match all of stderr, not a part of it, so a single stray
    // line from libxml2 fails the test.
    const ToolRun run = RunLint({broken.path()});
    EXPECT_EQ(run.status, 1);
    // libxml2 2.9 gives two messages for the unclosed element, later versions one: stderr holds
    // the count line and nothing of libxml2's.
    EXPECT_TRUE(std::regex_match(run.err, std::regex("[12] errors?, 0 warnings in 1 file\n")))
            << run.err;
    EXPECT_NE(run.out.find(broken.path() + ":3:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[xml-syntax]"), std::string::npos) << run.out;
}

// Text ends with the sum on stderr, as compilers do; a clean run, and the other formats, say
// nothing there.
TEST(LintCommand, CountLineOnStderrForText) {
    const TempFile warning(kWarning);
    const TempFile error(kError);
    const TempFile clean(kClean);
    // The error in one file and the file that cannot be read make the 2 errors. All four names
    // count as files, the unreadable one and the one without faults included.
    const ToolRun both =
            RunLint({warning.path(), error.path(), clean.path(), "/nonexistent/v.xml"});
    EXPECT_EQ(both.err,
              "vibdesc lint: /nonexistent/v.xml: no such file\n2 errors, 1 warning in 4 files\n");
    EXPECT_EQ(RunLint({clean.path()}).err, "");
    EXPECT_EQ(RunLint({"--format", "json", error.path()}).err, "");
}

// --show-source: the line under each diagnostic with a caret under its column in characters,
// tabs kept and control characters never raw.
TEST(LintCommand, ShowSourceMarksTheColumn) {
    const TempFile file(
            "<vibrators>\n\t<v TYPE=\"\xc3\xa9\" PLATFORM=\"p\" SAMPLE_RATE=\"48000Hz\"/>\n"
            "</vibrators>\n");
    // The tab is repeated in the caret's line, so the two lines agree at any tab width. Behind it
    // come 43 characters before "Hz": 3 for "<v ", 9 for TYPE, 13 for PLATFORM, 13 up to the quote
    // and 5 digits. The accented letter has two bytes but takes one blank.
    const ToolRun run = RunLint({"--show-source", file.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string expected =
            " 2 | \t<v TYPE=\"\xc3\xa9\" PLATFORM=\"p\" SAMPLE_RATE=\"48000Hz\"/>\n"
            "   | \t" +
            std::string(43, ' ') + "^\n";  // under "Hz"
    EXPECT_NE(run.out.find("[trailing-text]\n" + expected), std::string::npos) << run.out;
    const ToolRun plain = RunLint({file.path()});
    EXPECT_EQ(plain.out.find(" | "), std::string::npos) << plain.out;
}

// SARIF 2.1.0 as the official schema has it (checked by a JSON-schema validator), every check a
// rule, and regions whose line and column are those of their byte offset in the file.
TEST(LintCommand, SarifValidatesAgainstTheSchema) {
    if (!kOnHost) GTEST_SKIP() << "python3-jsonschema is a host program";
    const TempFile bom("\xEF\xBB\xBF" + File("<v TYPE=\"\xc3\xa9\" PLATFORM=\"\xc3\xa9\" "
                                             "DESC_VER=\"1x\"/>"));
    const TempFile broken("<r>\n<v TYPE=\"\xc3\xa9\xc3\xa9\">\n</r>\n");
    const TempFile clean(kClean);
    // Four kinds of log: many findings including a byte order mark and a file that is not
    // well-formed, no findings at all, a file that cannot be read, and standard input. kWarning is
    // offered on stdin in each run, but only "-" asks for it.
    const std::vector<std::vector<std::string>> runs = {
            {EXAMPLES_DIR "/mistakes.xml", bom.path(), broken.path()},
            {clean.path()},
            {clean.path(), "/nonexistent/vibrators.xml"},
            {"-"},
    };
    // Keeps the logs' files in being until the validator, which gets all of them in one call after
    // the loop, has read them.
    std::vector<std::unique_ptr<TempFile>> logs;
    std::vector<std::string> validate = {"/usr/bin/python3", TEST_SOURCE_DIR "/validate_sarif.py",
                                         TEST_SOURCE_DIR "/data/sarif/sarif-schema-2.1.0.json"};
    for (const std::vector<std::string>& files : runs) {
        std::vector<std::string> args = {"--format", "sarif"};
        args.insert(args.end(), files.begin(), files.end());
        const ToolRun run = RunLint(args, {}, false, kWarning);
        const nlohmann::json log = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(log.is_object()) << run.out;
        const nlohmann::json& results = log["runs"][0]["results"];
        const nlohmann::json& rules = log["runs"][0]["tool"]["driver"]["rules"];
        EXPECT_EQ(rules.size(), vibdesc::kCheckCount);
        for (const nlohmann::json& result : results) {
            // A result names its rule twice, by index and by id. The index must lead to the rule
            // with that id, or a viewer would show the wrong explanation.
            const nlohmann::json& rule = rules[result["ruleIndex"].get<std::size_t>()];
            EXPECT_EQ(rule["id"], result["ruleId"]);
            EXPECT_EQ(rule["defaultConfiguration"]["level"], result["level"]);
        }
        // Picks out the first run, whose mistakes.xml alone has 38 expected diagnostics. This
        // makes sure that the loop above had results to look at.
        if (files.size() == 3) {
            EXPECT_GT(results.size(), 30u);
        }
        logs.push_back(std::make_unique<TempFile>(run.out));
        validate.push_back(logs.back()->path());
    }
    const ToolRun validation = RunProgram(validate, {}, false, "");
    EXPECT_EQ(validation.status, 0) << validation.out << validation.err;
}

// GitHub Actions workflow commands: a line each, the message and properties escaped as the
// runner reads them, so that a line end or a comma cannot cut or forge a command.
TEST(LintCommand, GithubWorkflowCommands) {
    // libxml2 echoes the unfinished section's bytes, a line end and a percent sign included: the
    // line end is the tool's "; ", and the percent sign escaped.
    const TempFile file("<doc><![CDATA[50%, \n::error::forged");
    const ToolRun run = RunLint({"--format", "github", file.path()});
    EXPECT_EQ(run.status, 1);
    std::istringstream lines(run.out);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(line.rfind("::error file=" + file.path() + ",line=2,col=16,", 0), 0u) << line;
        EXPECT_NE(line.find(",title=xml-syntax::"), std::string::npos) << line;
    }
    EXPECT_GE(count, 1u);
    EXPECT_NE(run.out.find("finished; 50%25,; ::error::forg"), std::string::npos) << run.out;
    const TempFile odd(kWarning);
    const std::string name = odd.path() + ",x:y";
    ASSERT_EQ(std::rename(odd.path().c_str(), name.c_str()), 0);
    const ToolRun renamed = RunLint({"--format", "github", name});
    std::remove(name.c_str());
    EXPECT_EQ(renamed.out.rfind("::warning file=" + odd.path() + "%2Cx%3Ay,line=3,col=44,", 0), 0u)
            << renamed.out;
    const ToolRun missing = RunLint({"--format", "github", "/nonexistent/v.xml"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "::error file=/nonexistent/v.xml,title=unreadable::no such file\n");
}

TEST(LintCommand, RuleControl) {
    // Holds two warnings and one error, in the order in which the attributes stand. The status
    // therefore shows whether the error was still counted.
    const TempFile file(File(Vibrator(R"(SAMPLE_RATE="48000Hz" COLOR="red" DESC_VER="x")")));
    // Runs lint with the given options and returns the exit status with the names of the reported
    // checks. JSON is used so that the names need not be cut out of the messages.
    const auto checks = [&](const std::vector<std::string>& options) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--format", "json", file.path()});
        const ToolRun run = RunLint(args);
        std::vector<std::string> found;
        const nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
        if (json.is_array()) {
            for (const nlohmann::json& d : json) found.push_back(d["check"]);
        }
        return std::make_pair(run.status, found);
    };
    using Outcome = std::pair<int, std::vector<std::string>>;
    EXPECT_EQ(checks({}), (Outcome{1, {"trailing-text", "unknown-attribute", "no-number"}}));
    EXPECT_EQ(checks({"--min-severity", "error"}), (Outcome{1, {"no-number"}}));
    // A disabled check no longer counts for the status: without the one error the run ends with 0,
    // although two warnings are left.
    EXPECT_EQ(checks({"--disable", "no-number"}),
              (Outcome{0, {"trailing-text", "unknown-attribute"}}));
    EXPECT_EQ(checks({"--disable", "no-number,trailing-text", "--werror"}),
              (Outcome{1, {"unknown-attribute"}}));
    // Naming checks with --enable leaves just those, and several --enable options add up.
    // no-number is not among them, so its error is neither shown nor counted.
    EXPECT_EQ(checks({"--enable", "trailing-text", "--enable", "unknown-attribute"}),
              (Outcome{0, {"trailing-text", "unknown-attribute"}}));
    // When a check is both enabled and disabled, the disabling wins, even over an --enable that
    // names nothing else.
    EXPECT_EQ(checks({"--enable", "no-number", "--disable", "no-number"}), (Outcome{0, {}}));
    // Each --enable or --disable takes one value: the file behind it stays a file.
    const ToolRun single = RunLint({"--disable", "no-number", file.path()});
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_NE(single.out.find("[trailing-text]"), std::string::npos) << single.out;
    const ToolRun unknown = RunLint({"--disable", "no-numbr", file.path()});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no check is named 'no-numbr'; did you mean 'no-number'?"),
              std::string::npos)
            << unknown.err;
}

// A folder for the test's files, removed with what is in it.
class TempFolder {
  public:
    TempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vibdesc-lint-XXXXXX";
        if (::mkdtemp(&pattern[0]) != nullptr) path_ = std::filesystem::canonical(pattern);
        EXPECT_FALSE(path_.empty()) << "cannot create a temporary folder";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// README's URI as the built tool gives it: the source tree's README, symbolic links resolved.
std::string BuiltReadmeUri() {
    return "file://" + vibdesc::UriPath(std::filesystem::canonical(README_PATH));
}

// --explain and README's "What each check means" say the same of every check, and SARIF's
// helpUri points there.
TEST(LintCommand, ExplainAgreesWithReadme) {
    if (!kOnHost) GTEST_SKIP() << "README stays in the source tree";
    std::string readme = ReadAll(README_PATH);
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    const auto plain = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::string out;
        for (const char c : text) {
            if (c != '`' && c != '*' && !(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
        }
        return out;
    };
    for (std::size_t i = 0; i < vibdesc::kCheckCount; ++i) {
        const std::string name = vibdesc::kChecks[i].name;
        SCOPED_TRACE(name);
        const ToolRun run = RunLint({"--explain", name});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string anchor = "<a id=\"explain-" + name + "\"></a>";
        const std::size_t at = readme.find(anchor);
        ASSERT_NE(at, std::string::npos);
        const std::string entry = plain(readme.substr(at + anchor.size(), 1200));
        const vibdesc::CheckExplanation& explanation = vibdesc::ExplanationOf(i);
        for (const std::string& part :
             {name + " (" + vibdesc::SeverityName(vibdesc::kChecks[i].severity) +
                      "): " + vibdesc::kChecks[i].description,
              "Why it matters: " + std::string(explanation.why),
              "How to fix it: " + std::string(explanation.fix)}) {
            EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
            EXPECT_NE(entry.find(plain(part)), std::string::npos) << part << "\n" << entry;
        }
        // The built tool leads to the source tree's README, which it explains, unless the build
        // was given a README of its own.
        if (std::string(VIBDESC_DOCS_URI).empty()) {
            EXPECT_NE(run.out.find("\n\nMore: " + BuiltReadmeUri() + "#explain-" + name + "\n"),
                      std::string::npos)
                    << run.out;
        }
    }
    const ToolRun misspelt = RunLint({"--explain", "no-numbr"});
    EXPECT_EQ(misspelt.status, 2);
    EXPECT_NE(misspelt.err.find("did you mean 'no-number'?"), std::string::npos) << misspelt.err;
}

// Where the links lead: README of the installation that holds the tool, wherever that is, and
// no link at all to a README that is not there.
TEST(LintLinks, ReadmeOfTheToolsOwnInstallation) {
    const TempFolder root;
    const std::string docs = "../share/doc/pkg";
    const auto install = [&](const std::string& prefix) {
        std::filesystem::create_directories(root / prefix + "/bin");
        std::ofstream(root / prefix + "/bin/vibdesc") << "";
        return root / prefix + "/bin/vibdesc";
    };
    const std::string spaced = install("my prefix");
    std::filesystem::create_directories(root / "my prefix/share/doc/pkg");
    const std::string readme = root / "my prefix/share/doc/pkg/README.md";
    std::ofstream(readme) << "# README\n";
    const std::string readmeUri = "file://" + vibdesc::UriPath(readme);
    ASSERT_NE(readmeUri.find("/my%20prefix/share/doc/pkg/README.md"), std::string::npos);
    const std::string bare = install("bare");
    const std::string linked = install("linked");
    std::filesystem::create_directories(root / "linked/share/doc/pkg");
    std::filesystem::create_symlink(readme, root / "linked/share/doc/pkg/README.md");
    const std::string folder = install("folder");
    std::filesystem::create_directories(root / "folder/share/doc/pkg/README.md");
    const struct {
        std::string configured;
        std::string tool;
        std::string docs;
        std::string uri;
    } cases[] = {
            {"", spaced, docs, readmeUri},
            {"", spaced, root / "my prefix/share/doc/pkg", readmeUri},
            {"", linked, docs, readmeUri},
            {"", bare, docs, ""},
            {"", folder, docs, ""},
            {"", "", docs, ""},
            {"", "vibdesc", docs, ""},
            // A URI given to the build: a web page as it is, a file only when it is there.
            {"https://example.org/docs/README.md", bare, docs,
             "https://example.org/docs/README.md"},
            {readmeUri, bare, docs, readmeUri},
            {"file://" + vibdesc::UriPath(root / "bare/README.md"), spaced, docs, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured + " " + c.tool + " " + c.docs);
        EXPECT_EQ(vibdesc::ReadmeUriFor(c.configured, c.tool, c.docs), c.uri);
    }
}

// A tool outside its installation and its build tree has no README to name: --explain and SARIF
// leave the links out, and the log stays valid SARIF.
TEST(LintLinks, NoLinkWhereNoReadmeIs) {
    if (!kOnHost) GTEST_SKIP() << "python3-jsonschema is a host program";
    // A copy of an emulator's script would still run the built tool; the install test checks.
    if (std::string(VIBDESC_PATH) != VIBDESC_FILE) GTEST_SKIP() << "the tool runs emulated";
    if (!std::string(VIBDESC_DOCS_URI).empty()) GTEST_SKIP() << "the build names its README";
    const TempFolder folder;
    std::filesystem::create_directories(folder / "bin");
    const std::string tool = folder / "bin/vibdesc";
    std::filesystem::copy_file(VIBDESC_PATH, tool);
    const TempFile file(kWarning);
    const ToolRun built =
            RunProgram({VIBDESC_PATH, "lint", "--format", "sarif", file.path()}, {}, false, "");
    EXPECT_NE(built.out.find("\"informationUri\": \"" + BuiltReadmeUri() + "\""), std::string::npos)
            << built.out;
    EXPECT_NE(built.out.find("\"helpUri\": \"" + BuiltReadmeUri() + "#explain-no-number\""),
              std::string::npos)
            << built.out;
    const ToolRun explain = RunProgram({tool, "lint", "--explain", "no-number"}, {}, false, "");
    EXPECT_EQ(explain.status, 0) << explain.err;
    EXPECT_NE(explain.out.find("How to fix it: "), std::string::npos) << explain.out;
    EXPECT_EQ(explain.out.find("More:"), std::string::npos) << explain.out;
    EXPECT_EQ(explain.out.back(), '\n');
    const ToolRun sarif =
            RunProgram({tool, "lint", "--format", "sarif", file.path()}, {}, false, "");
    EXPECT_EQ(sarif.status, 0) << sarif.err;
    EXPECT_EQ(sarif.out.find("informationUri"), std::string::npos) << sarif.out;
    EXPECT_EQ(sarif.out.find("helpUri"), std::string::npos) << sarif.out;
    const TempFile log(sarif.out);
    const ToolRun validation =
            RunProgram({"/usr/bin/python3", TEST_SOURCE_DIR "/validate_sarif.py",
                        TEST_SOURCE_DIR "/data/sarif/sarif-schema-2.1.0.json", log.path()},
                       {}, false, "");
    EXPECT_EQ(validation.status, 0) << validation.out << validation.err;
}

// --list-checks and README's table of checks come from one table and must say the same.
TEST(LintCommand, ListChecksAgreesWithReadme) {
    if (!kOnHost) GTEST_SKIP() << "README stays in the source tree";
    const ToolRun run = RunLint({"--list-checks"});
    ASSERT_EQ(run.status, 0) << run.err;
    // name -> "severity: description"; README may set parts of a description as `code`.
    std::map<std::string, std::string> listed;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        std::string severity;
        std::string description;
        // The first two words are the name and the severity. Skipping the blanks behind them
        // leaves the whole description, with its inner blanks, for getline.
        words >> name >> severity >> std::ws;
        std::getline(words, description);
        listed[name] = severity + ": " + description;
    }
    EXPECT_EQ(listed.size(), vibdesc::kCheckCount);
    std::map<std::string, std::string> documented;
    std::istringstream readme(ReadAll(README_PATH));
    // Strips a cell in a fixed order: back quotes, then the anchor, then blanks at both ends. The
    // anchor is looked for with the blank that follows the bar, so trimming first would keep it
    // from being found.
    const auto cell = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
        // A check's row carries its anchor, the helpUri of its SARIF rule: <a id="name"></a>.
        if (text.find(" <a id=\"") == 0) text.erase(0, text.find("</a>") + 4);
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        // A cell of nothing but blanks has no first character to cut from, and gives an empty
        // string.
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    for (std::string line; std::getline(readme, line);) {
        // | <a id="name"></a>`name` | severity | description |
        if (line.rfind("| <a id=", 0) != 0) continue;
        std::vector<std::string> cells;
        std::size_t begin = 1;
        // `begin` starts behind the row's leading bar, and each further bar closes a cell, so the
        // three cells need the closing bar at the end. A bar inside a description would make a
        // fourth cell; the row would then be left out and the comparison of the two maps would
        // fail.
        for (std::size_t bar; (bar = line.find('|', begin)) != std::string::npos; begin = bar + 1) {
            cells.push_back(cell(line.substr(begin, bar - begin)));
        }
        if (cells.size() == 3) documented[cells[0]] = cells[1] + ": " + cells[2];
    }
    EXPECT_EQ(documented, listed);
}

// The fuzz target's check holds on the examples and on a broken file, and on every input that
// ever made the target fail (tests/data/fuzz/lint_file/).
TEST(LintFuzzRegressions, CheckHoldsOnExamplesAndKeptInputs) {
    std::vector<std::string> inputs = {ReadAll(std::string(EXAMPLES_DIR) + "/mistakes.xml"),
                                       ReadAll(std::string(EXAMPLES_DIR) + "/vibrators.xml"),
                                       "<r>\n<v TYPE=\"a\">\n</r>\n", ""};
    // Compressed: the library reads the file's own bytes, and lint reads them as it does.
    if (kOnHost) {
        inputs.push_back(
                RunProgram({"/bin/gzip", "-c", EXAMPLES_DIR "/mistakes.xml"}, {}, false, "").out);
    }
    const std::string kept = kel_test::DataPath("fuzz/lint_file");
    std::error_code error;
    std::size_t keptInputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kept, error)) {
        if (entry.path().filename().string()[0] == '.') continue;
        inputs.push_back(ReadAll(entry.path().string()));
        ++keptInputs;
    }
    EXPECT_FALSE(error) << kept << ": " << error.message();
    EXPECT_GE(keptInputs, 1u) << kept;
    for (const std::string& input : inputs) {
        EXPECT_EQ(kel_fuzz::CheckLintFile(reinterpret_cast<const uint8_t*>(input.data()),
                                          input.size()),
                  "")
                << input.substr(0, 200);
    }
    kel_test::TakeLogLines();
}

}  // namespace
