// vibdesc plot: its picture read back as XML, checked for what it must show, and rendered by a
// real SVG renderer.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"
#include "plot/compare_picture.h"
#include "plot/index_html.h"
#include "plot/picture.h"
#include "plot/svg_text.h"
#include "run_tool.h"

namespace vibdesc_test {
namespace {

// Tests of the plot command and of the library calls behind it. Pictures come by two ways: library
// tests build records in memory, often from OneWave, and pass them to PlotSvg or its relatives,
// while command tests run the tool and judge its exit status, its stderr and the files it leaves.
// Either way ParseSvg turns the text into a tree, Find, ById and Texts pick elements by class, id
// and text, and FrameOf, PathPoints and TracePoints turn attributes into numbers. The node
// pointers these helpers return belong to the tree, so the Doc has to outlive them. Two tests also
// judge the pixels that rsvg-convert draws, and one the sizes of its images.
constexpr char kExample[] = VIBDESC_SOURCE_DIR "/examples/vibrators.xml";
// The directory macro has to expand to a string literal, because it is joined to the file name by
// literal concatenation.
const std::string kSlots = VIBDESC_TEST_DATA_DIR "/slots.xml";

// An empty `part` is found at position 0 of any text, so a table row below with an empty `err`
// asks nothing of stderr.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Lets unique_ptr free a tree with xmlFreeDoc, which releases every node in it; a node pointer
// kept beyond its Doc dangles. An HTML document is an xmlDoc too, so the index page is held the
// same way.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// The SVG parsed strictly: a text that is not well-formed XML fails the test and gives null.
Doc ParseSvg(const std::string& svg) {
    // An explicit context is used because the well-formed flag and the last error are read from it
    // after the parse.
    xmlParserCtxt* context = xmlNewParserCtxt();
    // Without the recover option libxml2 returns no document for malformed input. NOERROR and
    // NOWARNING keep its messages off stderr, since the expectation below prints the message
    // itself, and NONET forbids fetching anything.
    Doc doc(xmlCtxtReadMemory(context, svg.data(), static_cast<int>(svg.size()), "plot.svg",
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const bool wellFormed = context->wellFormed != 0;
    const xmlError* error = xmlCtxtGetLastError(context);
    const char* message = error != nullptr ? error->message : nullptr;
    // An EXPECT, since gtest's ASSERT macros can only be used in functions that return void. The
    // failure is recorded here, and callers that go on to use the tree stop with their own
    // ASSERT_TRUE(doc).
    EXPECT_TRUE(doc != nullptr && wellFormed)
            << "not well-formed: " << (message != nullptr ? message : "?") << "\n"
            << svg.substr(0, 2000);
    // Freed only now because `message` points into the context's last error, which the expectation
    // above still prints. The document does not belong to the context and outlives it.
    xmlFreeParserCtxt(context);
    if (!wellFormed) doc.reset();
    return doc;
}

// The value with its entities already resolved, so `&amp;` in the file reads as `&`. An absent
// attribute and an empty one both give an empty string.
std::string Attr(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    // xmlGetProp hands over an allocated copy that the caller must free, which is done once its
    // characters are in `text`.
    xmlFree(value);
    return text;
}

// strtod gives 0 for text that holds no number, so an absent attribute reads as 0 rather than
// failing here.
double NumAttr(const xmlNode* node, const char* name) {
    return std::strtod(Attr(node, name).c_str(), nullptr);
}

// xmlNodeGetContent joins the text of the node and everything below it with entities resolved, so
// tests compare what a reader of the picture sees, not the escaped source.
std::string Content(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Splits the attribute at white space and compares whole words. A path with the class `trace old`
// is therefore found under `trace` and under `old`, while a class that merely contains the word
// does not match.
bool HasClass(const xmlNode* node, const std::string& cls) {
    std::istringstream words(Attr(node, "class"));
    std::string word;
    while (words >> word) {
        if (word == cls) return true;
    }
    return false;
}

// Elements below `node` (in document order) named `name` with the class `cls` (any when empty).
void Collect(const xmlNode* node, const char* name, const std::string& cls,
             std::vector<const xmlNode*>& found) {
    // A walk in which a parent comes before its children, which gives document order. The starting
    // node itself is not tested, and it must not be null since its children are read at once.
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        // This check is more than a shortcut: libxml2 names its character data nodes `text`, so
        // without it a search for SVG `text` elements would also collect the strings inside them.
        if (child->type != XML_ELEMENT_NODE) continue;
        if (std::string(reinterpret_cast<const char*>(child->name)) == name &&
            (cls.empty() || HasClass(child, cls))) {
            found.push_back(child);
        }
        // Goes down into a child whether or not it matched, so matches nested in other matches are
        // found as well.
        Collect(child, name, cls, found);
    }
}

std::vector<const xmlNode*> Find(const xmlNode* node, const char* name,
                                 const std::string& cls = "") {
    std::vector<const xmlNode*> found;
    Collect(node, name, cls, found);
    return found;
}

// Looks only at `g` elements and gives null when none has the id. Find cannot take null, so a test
// whose row may be absent checks the pointer first.
const xmlNode* ById(const Doc& doc, const std::string& id) {
    for (const xmlNode* g : Find(xmlDocGetRootElement(doc.get()), "g")) {
        if (Attr(g, "id") == id) return g;
    }
    return nullptr;
}

// Every text below `node`, each on a line of its own.
std::string Texts(const xmlNode* node) {
    // The leading newline lets a search for a whole text work for the first one too. Labels `1`
    // and `-0.5` give "\n1\n-0.5\n", in which "\n1\n" is found, while a label `-1` would not match
    // it.
    std::string all = "\n";
    for (const xmlNode* text : Find(node, "text")) all += Content(text) + "\n";
    return all;
}

// Coordinates as written in the attributes, with y growing downwards as in SVG. A chart's own
// transform is not applied, so points compare with the frame of the same chart but not with those
// of another.
struct Point {
    double x;
    double y;
};

// The points of a path made of absolute M and L commands.
std::vector<Point> PathPoints(const std::string& d) {
    // Blanking the command letters leaves a plain list of numbers that is read in pairs: `M0 5L1
    // 7` gives (0, 5) and (1, 7). Any other letter ends the reading, and a number without its
    // partner is dropped.
    std::string numbers = d;
    for (char& c : numbers) {
        if (c == 'M' || c == 'L') c = ' ';
    }
    std::istringstream in(numbers);
    std::vector<Point> points;
    Point p{};
    while (in >> p.x >> p.y) points.push_back(p);
    return points;
}

struct Frame {
    double left, top, right, bottom;
};

// Turns the x, y, width and height of the chart's one `frame` rectangle into edges, so `bottom` is
// the larger y. The count is expected to be exactly one.
Frame FrameOf(const xmlNode* chart) {
    const std::vector<const xmlNode*> frames = Find(chart, "rect", "frame");
    EXPECT_EQ(frames.size(), 1u);
    // The expectation above does not end the function, so this return keeps an empty list from
    // being indexed. The caller then gets a frame of zeros.
    if (frames.empty()) return {};
    const xmlNode* f = frames[0];
    return {NumAttr(f, "x"), NumAttr(f, "y"), NumAttr(f, "x") + NumAttr(f, "width"),
            NumAttr(f, "y") + NumAttr(f, "height")};
}

// Gathers the vertices of the `trace` paths first and then the centres of the `dot` circles. A
// chart that has both therefore does not give its points in order of x.
std::vector<Point> TracePoints(const xmlNode* chart) {
    std::vector<Point> points;
    for (const xmlNode* path : Find(chart, "path", "trace")) {
        for (const Point& p : PathPoints(Attr(path, "d"))) points.push_back(p);
    }
    for (const xmlNode* dot : Find(chart, "circle", "dot")) {
        points.push_back({NumAttr(dot, "cx"), NumAttr(dot, "cy")});
    }
    return points;
}

KelVibratorDesc OneWave(std::vector<float> wave) {
    KelVibratorDesc desc;
    desc.mType = "T";
    // The length is taken before the next line moves `wave` away; in the other order it could read
    // the size of an emptied vector.
    desc.mAWaveDesc.mWaveLengths[0].push_back(static_cast<float>(wave.size()));
    desc.mAWaveDesc.mWaveParas[0].push_back(std::move(wave));
    // Matches the single wave in slot 0. Tests that add waves to a slot without changing this
    // number get a record whose WAVE_NUM disagrees with its fullest slot.
    desc.mAWaveDesc.mWaveNum = 1;
    return desc;
}

// A directory that exists for the lifetime of the object, removed with what is in it.
class TempDir {
  public:
    TempDir() {
        // TMPDIR is honoured when set, with /tmp as the fallback.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vibdesc-plot-XXXXXX";
        // mkdtemp replaces the six X in the buffer it is given, hence the writable `pattern`. On
        // failure `path_` stays empty, which the destructor takes as nothing to remove.
        if (mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "cannot create a temporary directory";
    }
    ~TempDir() {
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Plain joining, so `name` may hold further slashes or end in one, which asks the tool for a
    // folder. The operator binds tighter than +, so `dir / "pictures/" + name` puts `name` after
    // the joined path.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// access follows symbolic links, so this asks about a link's target: a link that leads nowhere
// counts as not existing.
bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A coordinate's text: tenths rounded half away from zero, as llround rounds them, written
// without the locale; in the picture the coordinates are written in place. The values sweep the
// charts' coordinates in hundredths (every tie among them), past the four digits that the
// common case lays out at once, and to large and negative ones.
TEST(PlotNum, IsTheCoordinateRoundedToTenths) {
    // A second way to the same text, through llround and to_string, that shares no code with
    // WriteNum. The sign comes from the rounded tenths and not from the value, so -0.04 gives 0
    // tenths and the text `0`, while -0.05 gives -1 tenth and `-0.1`.
    const auto expected = [](double value) {
        const long long tenths = std::llround(value * 10);
        const long long magnitude = tenths < 0 ? -tenths : tenths;
        std::string text = tenths < 0 ? "-" : "";
        text += std::to_string(magnitude / 10);
        if (magnitude % 10 != 0) text += "." + std::to_string(magnitude % 10);
        return text;
    };
    // Values around the edges of WriteNum's paths. 9999.94 rounds to 99999 tenths, the largest
    // magnitude the register path takes. 1e9 + 0.25 is 10000000002.5 tenths, a tie that goes away
    // from zero to `1000000000.3`, and -3e12 has no tenth, so neither point nor digit follows it.
    std::vector<double> values = {0.05,    -0.05,    0.04,       -0.04, 9999.94,
                                  9999.95, 99999.95, 1e9 + 0.25, -3e12, 123456789.87};
    // Each value is divided afresh rather than summed in steps of 0.01, so no error builds up over
    // the 2.4 million values. For k = 125 the value is 1.25, or 12.5 tenths, which rounds to 13
    // and reads `1.3`.
    for (int k = -1200000; k <= 1200000; k += 1) values.push_back(k / 100.0);
    std::string appended;
    std::string all;
    for (const double value : values) {
        // An ASSERT, so that one wrong rule stops the sweep at its first value instead of printing
        // a failure for each of millions.
        ASSERT_EQ(vibdesc::plot::Num(value), expected(value)) << value;
        // Everything goes into one growing string, which shows that AppendNum adds after what is
        // there and leaves it intact. The comparison is made once, after the loop.
        vibdesc::plot::AppendNum(appended, value);
        all += expected(value);
    }
    EXPECT_EQ(appended, all);
}

TEST(Plot, OneChartPerWaveInEachSlot) {
    const ToolRun run = RunVibdescApart({"plot", kSlots, "-o", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Doc doc = ParseSvg(run.out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Find(xmlDocGetRootElement(doc.get()), "g", "vibrator").size(), 2u);

    const struct {
        const char* id;
        size_t charts;
        bool mismatch;  // the fullest slot, whose count WAVE_NUM is not
    } slots[] = {
            {"v1-slot0", 2, false}, {"v1-slot1", 0, false}, {"v1-slot2", 1, false},
            {"v1-slot3", 3, true},  {"v2-slot0", 0, false}, {"v2-slot3", 0, false},
    };
    // The first vibrator has 2, 0, 1 and 3 waves in its slots and a WAVE_NUM of 2. Slots 1 and 2
    // differ from that number as well, yet only slot 3, the fullest, may carry the mark.
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot.id);
        const xmlNode* row = ById(doc, slot.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Find(row, "g", "chart").size(), slot.charts);
        EXPECT_EQ(HasClass(row, "mismatch"), slot.mismatch);
        // Comparing two truth values checks both directions: the note has to stand in a slot
        // without charts and must not stand in one that has some.
        EXPECT_EQ(Contains(Texts(row), "empty slot: no waves"), slot.charts == 0);
        EXPECT_EQ(Contains(Texts(row), "WAVE_NUM is 2"), slot.mismatch);
    }
    // Each chart names its wave's number count and LENGTH.
    const std::vector<const xmlNode*> charts = Find(ById(doc, "v1-slot0"), "g", "chart");
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_TRUE(Contains(Texts(charts[0]), "2 numbers")) << Texts(charts[0]);
    EXPECT_TRUE(Contains(Texts(charts[0]), "LENGTH 2")) << Texts(charts[0]);
    // This wave holds 3 numbers but declares a LENGTH of 7. The chart has to show both as they
    // are, without correcting one from the other.
    EXPECT_TRUE(Contains(Texts(charts[1]), "3 numbers")) << Texts(charts[1]);
    EXPECT_TRUE(Contains(Texts(charts[1]), "LENGTH 7")) << Texts(charts[1]);
    // The file's TYPE contains characters that XML reserves. After parsing they must read as the
    // original ones, and the closing newline requires the text to end there.
    EXPECT_TRUE(Contains(Texts(ById(doc, "v1")), "A&B <1> \"x\"\n"));
}

// One replacement character stands for each rejected byte, not for each broken sequence. For the
// surrogate ED A0 80, XmlCharLength gives 0 at ED, Escaped steps on by one byte, and A0 and 80 are
// no lead bytes either, so three replacements come out.
TEST(PlotSvg, TextOfAnyBytesKeepsTheDocumentWellFormed) {
    // Some literals are split right after a hex escape because an escape takes every hex digit
    // that follows: written in one piece, the b of `byte` would become part of \xFF.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
            {"<&>\"'", "<&>\"'"},
            {"Gr\xC3\xB6\xC3\x9F"
             "e \xE2\x9C\x93 \xF0\x9F\x98\x80",
             "Gr\xC3\xB6\xC3\x9F"
             "e \xE2\x9C\x93 \xF0\x9F\x98\x80"},
            {"bad\xFF"
             "byte",
             "bad\xEF\xBF\xBD"
             "byte"},
            {"cut\xE2\x9C", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
            {"ctrl\x01", "ctrl\xEF\xBF\xBD"},
            {"surrogate\xED\xA0\x80", "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
            {"overlong\xC0\xAF", "overlong\xEF\xBF\xBD\xEF\xBF\xBD"},
            {"nonchar\xEF\xBF\xBF", "nonchar\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same bytes are put in four places at once: the file name, the TYPE, the name of an
        // LRA parameter and the warning. A single place written without escaping would break the
        // parse.
        KelVibratorDesc desc = OneWave({1});
        desc.mType = c.text;
        desc.mLraParas[c.text] = 1;
        const Doc doc = ParseSvg(vibdesc::PlotSvg(c.text + ".xml", {desc}, c.text));
        ASSERT_TRUE(doc);
        const std::string texts = Texts(xmlDocGetRootElement(doc.get()));
        EXPECT_TRUE(Contains(texts, c.shown + ".xml\n")) << texts;  // the file, in the title
        EXPECT_TRUE(Contains(texts, "\n" + c.shown + "\n")) << texts;
    }
}

// A wave of 600,000 samples: low noise, a one-sample spike of 1 inside and -0.5 in the very last
// sample, which falls into the last pixel column.
TEST(PlotSvg, LongWaveGivesOnePointPairPerColumnAndKeepsItsSpikes) {
    // With 600000 samples a pixel column stands for hundreds of them, so a one-sample spike
    // survives only if the reduction keeps each column's extremes. Picking every nth sample or
    // averaging would lose it.
    constexpr size_t kSamples = 600000;
    constexpr size_t kSpikeAt = 123457;
    std::vector<float> wave(kSamples);
    for (size_t i = 0; i < kSamples; ++i) {
        wave[i] = 0.01f * static_cast<float>(std::sin(static_cast<double>(i) * 0.001));
    }
    wave[kSpikeAt] = 1;
    wave[kSamples - 1] = -0.5f;
    const std::string svg = vibdesc::PlotSvg("long.xml", {OneWave(wave)}, "");
    // A bound on the file's size as well as on its points: one coordinate pair for each of the
    // 600000 samples would take many times this many bytes.
    EXPECT_LT(svg.size(), 30000u);
    const Doc doc = ParseSvg(svg);
    ASSERT_TRUE(doc);
    const std::vector<const xmlNode*> charts = Find(ById(doc, "v1-slot0"), "g", "chart");
    ASSERT_EQ(charts.size(), 1u);
    const Frame frame = FrameOf(charts[0]);
    const std::vector<Point> points = TracePoints(charts[0]);

    // Keyed by the exact x, which works because points of one column are written with the same
    // coordinate text. The test allows two points for each x, enough for a column's lowest and
    // highest value.
    std::map<double, int> perColumn;
    // `at` throws on an empty list, which gtest reports as a failure, where indexing would read
    // past the end.
    const Point* highest = &points.at(0);
    const Point* lowest = &points.at(0);
    for (const Point& p : points) {
        ++perColumn[p.x];
        // Since y grows downwards, the smallest y is the highest point on the picture.
        if (p.y < highest->y) highest = &p;
        if (p.y > lowest->y) lowest = &p;
        EXPECT_GE(p.x, frame.left);
        EXPECT_LE(p.x, frame.right);
    }
    EXPECT_LE(static_cast<double>(perColumn.size()), frame.right - frame.left);
    for (const auto& [x, count] : perColumn) EXPECT_LE(count, 2) << "at x " << x;

    // The spike is the top of the range, the last sample its bottom, each at its own column.
    const double width = frame.right - frame.left;
    // The samples run from -0.5 to 1, so the spike defines the top edge. The tolerance of 0.05 is
    // the most that rounding a coordinate to one decimal can move it.
    EXPECT_NEAR(highest->y, frame.top, 0.05);
    // 123457 of 600000 samples lies about 0.206 of the way across the frame. One unit of tolerance
    // allows for the place of the point within its column.
    EXPECT_NEAR(highest->x, frame.left + width * kSpikeAt / kSamples, 1.0);
    EXPECT_NEAR(lowest->y, frame.bottom, 0.05);
    EXPECT_NEAR(lowest->x, frame.right, 1.0);
    const std::string labels = Texts(charts[0]);
    EXPECT_TRUE(Contains(labels, "\n1\n")) << labels;
    EXPECT_TRUE(Contains(labels, "\n-0.5\n")) << labels;
    EXPECT_TRUE(Contains(labels, "600000 numbers")) << labels;
}

TEST(PlotSvg, NonFiniteSamplesAreMarkedInsideTheChart) {
    const float inf = INFINITY;
    const float nan = NAN;
    std::vector<float> longWave(1000, 0.25f);
    longWave[10] = inf;
    longWave[11] = inf;  // the same pixel column: one marker
    longWave[500] = nan;
    longWave[900] = -inf;
    // Markers are counted per pixel column but the note counts samples. In the long wave the two
    // neighbouring +inf values share one marker while the note still says 2.
    const struct {
        const char* name;
        std::vector<float> wave;
        size_t posInf, negInf, nan;  // markers drawn
        const char* note;
    } cases[] = {
            {"short",
             {0, inf, 0.5f, -inf, nan, -0.25f},
             1,
             1,
             1,
             "1 +inf \xC2\xB7 1 -inf \xC2\xB7 1 nan"},
            {"long", longWave, 1, 1, 1, "2 +inf \xC2\xB7 1 -inf \xC2\xB7 1 nan"},
            {"nothing finite", {nan, nan, inf}, 1, 0, 2, "1 +inf \xC2\xB7 2 nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Doc doc = ParseSvg(vibdesc::PlotSvg("f.xml", {OneWave(c.wave)}, ""));
        ASSERT_TRUE(doc);
        const std::vector<const xmlNode*> charts = Find(ById(doc, "v1-slot0"), "g", "chart");
        ASSERT_EQ(charts.size(), 1u);
        const Frame frame = FrameOf(charts[0]);
        const auto markers = [&](const char* kind) {
            size_t count = 0;
            for (const xmlNode* path : Find(charts[0], "path", kind)) {
                const std::string d = Attr(path, "d");
                // Each marker starts with one absolute M, so counting that letter counts the
                // markers, even when one path holds several.
                for (const char ch : d) count += ch == 'M';
                // PathPoints understands only M and L, so the text is cut at the first relative
                // `l`. What remains is the start of the path's first marker, whose height has to
                // lie within the frame.
                for (const Point& p : PathPoints(d.substr(0, d.find('l')))) {
                    EXPECT_GE(p.y, frame.top);
                    EXPECT_LE(p.y, frame.bottom);
                }
            }
            return count;
        };
        EXPECT_EQ(markers("posinf"), c.posInf);
        EXPECT_EQ(markers("neginf"), c.negInf);
        EXPECT_EQ(markers("nan"), c.nan);
        // Infinities and NaN must not leak into the trace as coordinates outside the frame. For
        // the wave with nothing finite the loop may find no points, and then it demands nothing.
        for (const Point& p : TracePoints(charts[0])) {
            EXPECT_GE(p.y, frame.top);
            EXPECT_LE(p.y, frame.bottom);
        }
        EXPECT_TRUE(Contains(Texts(charts[0]), c.note)) << Texts(charts[0]);
    }
}

TEST(Plot, TypeSelectsTheVibratorsDrawn) {
    const ToolRun run = RunVibdescApart({"plot", kSlots, "--type", "SECOND", "-o", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Doc doc = ParseSvg(run.out);
    ASSERT_TRUE(doc);
    const std::vector<const xmlNode*> cards =
            Find(xmlDocGetRootElement(doc.get()), "g", "vibrator");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(Contains(Texts(cards[0]), "\nSECOND\n"));
    // This looks at the raw output, not at parsed text, so the other vibrator's name is searched
    // for in its escaped form.
    EXPECT_FALSE(Contains(run.out, "A&amp;B"));

    const TempDir dir;
    // An unknown TYPE has to fail with a message that lists the types the file does have, and must
    // leave no file at the path given by -o.
    const ToolRun missing =
            RunVibdescApart({"plot", kSlots, "--type", "NOPE", "-o", dir / "out.svg"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Contains(missing.err,
                         "no vibrator has TYPE \"NOPE\" (its types: A&B <1> \"x\", "
                         "SECOND)"))
            << missing.err;
    EXPECT_FALSE(Exists(dir / "out.svg"));
}

TEST(Plot, ExitStatusesAndWhereThePictureGoes) {
    const TempDir dir;
    // The `v` element is never closed, so the text is not XML at all and no record can be used.
    const TempFile malformed("<vibrators><v TYPE=\"T\"></vibrators>");
    // Well-formed, but its second element has no TYPE. Reading stops there: KEPT is drawn with a
    // warning and exit status 1, and U, which comes after the stop, must not appear.
    const TempFile stopped(
            "<vibrators><v TYPE=\"KEPT\" PLATFORM=\"p\"/><v PLATFORM=\"p\"/><v TYPE=\"U\"/>"
            "</vibrators>");
    std::filesystem::create_directory(dir / "existing");
    const struct {
        const char* name;
        std::vector<std::string> args;
        // In this table 1 stands for input whose content is malformed or stops early, and 2 for
        // wrong arguments and for files that cannot be opened or written.
        int status;
        std::string err;     // a part of stderr
        std::string output;  // the file that must hold a picture, if any
        std::string shows;   // a part of that picture
    } cases[] = {
            {"to a named file",
             {"plot", kSlots, "-o", dir / "a.svg"},
             0,
             "",
             dir / "a.svg",
             "SECOND"},
            {"into an existing folder named without its slash",
             {"plot", kSlots, "-o", dir / "existing"},
             0,
             "",
             dir / "existing/002-SECOND.svg",
             "SECOND"},
            {"missing file",
             {"plot", "no/such.xml"},
             2,
             "vibdesc plot: no/such.xml: no such file",
             "",
             ""},
            {"not well-formed",
             {"plot", malformed.path(), "-o", dir / "b.svg"},
             1,
             "not a well-formed XML",
             "",
             ""},
            {"stopped at an element without TYPE",
             {"plot", stopped.path(), "-o", dir / "c.svg"},
             1,
             "element without \"TYPE\"; the elements after it were not read",
             dir / "c.svg",
             "KEPT"},
            {"unwritable output",
             {"plot", kSlots, "-o", dir / "no/d.svg"},
             2,
             "cannot write",
             "",
             ""},
            {"each wave on its own scale",
             {"plot", kSlots, "--scale", "per-wave", "-o", dir / "e.svg"},
             0,
             "",
             dir / "e.svg",
             "each wave on a scale of its own"},
            {"no such scale", {"plot", kSlots, "--scale", "log"}, 2, "--scale", "", ""},
            {"no file", {"plot"}, 2, "FILE is required", "", ""},
            {"two files", {"plot", kSlots, kExample}, 2, "", "", ""},
            {"unknown option", {"plot", "--colour", kSlots}, 2, "--colour", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunVibdescApart(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
        // No run in this table may print to stdout: the pictures go to the files named by -o, and
        // the failing runs have to leave it empty as well.
        EXPECT_EQ(run.out, "");
        if (!c.output.empty()) {
            const std::string svg = ReadFile(c.output);
            EXPECT_TRUE(ParseSvg(svg));
            EXPECT_TRUE(Contains(svg, c.shows));
        }
    }
    EXPECT_FALSE(Exists(dir / "b.svg"));
    // A stopped reading still gives a picture, so the warning has to be in the picture itself,
    // where someone who never saw stderr can find it.
    const std::string stoppedSvg = ReadFile(dir / "c.svg");
    EXPECT_TRUE(Contains(stoppedSvg, "reading stopped at a vibrator element without"));
    EXPECT_FALSE(Contains(stoppedSvg, ">U<"));

    // Without -o the picture goes beside the file, under its name with .svg.
    const std::string copy = dir / "desc.v2.xml";
    std::filesystem::copy_file(kSlots, copy);
    const ToolRun beside = RunVibdescApart({"plot", copy});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, "");
    EXPECT_TRUE(ParseSvg(ReadFile(dir / "desc.v2.svg")));

    const ToolRun help = RunVibdescApart({"plot", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Contains(help.out, "--type")) << help.out;

    // "-" reads standard input, and its picture goes to stdout unless -o says otherwise.
    const ToolRun piped = RunVibdescApart({"plot", "-"}, kSlots);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(ParseSvg(piped.out));
    // Standard input has no file name, so the picture is titled `<stdin>`, which appears escaped
    // in the raw output.
    EXPECT_TRUE(Contains(piped.out, "&lt;stdin&gt;")) << piped.out.substr(0, 400);
    // A case of the table above has already written e.svg, so this run also replaces an earlier
    // picture without --overwrite. The second argument is the file fed to standard input.
    const ToolRun pipedStopped =
            RunVibdescApart({"plot", "-", "-o", dir / "e.svg"}, stopped.path());
    EXPECT_EQ(pipedStopped.status, 1);
    EXPECT_TRUE(Contains(pipedStopped.err, "vibdesc plot: <stdin>: reading stopped"))
            << pipedStopped.err;
    EXPECT_TRUE(Contains(ReadFile(dir / "e.svg"), "KEPT"));
}

// Pixels of a PNG file as RGBA, or nothing when it cannot be read.
std::vector<unsigned char> ReadPng(const std::string& path, unsigned& width, unsigned& height) {
    // libpng's simplified interface needs a zeroed structure with its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
    // Asking for RGBA makes libpng convert whatever the file holds, so callers can count on four
    // bytes a pixel. It has to be set before the next line, because PNG_IMAGE_SIZE is worked out
    // from the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
    // The sizes are written only after a successful read; on failure the caller's own values stay
    // and the result is empty.
    width = image.width;
    height = image.height;
    return pixels;
}

// The picture of the example as an SVG renderer draws it: not blank, and with the waves' colour.
TEST(Plot, ExampleRendersToAPicture) {
    const TempDir dir;
    const ToolRun run = RunVibdescApart({"plot", kExample, "-o", dir / "example.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The paths stand in single quotes for the shell, and `/` joins each of them before + builds
    // the command. A status other than 0 ends the test, since there would be no image to read.
    ASSERT_EQ(std::system(("rsvg-convert -o '" + dir / "example.png" + "' '" + dir / "example.svg" +
                           "'")
                                  .c_str()),
              0)
            << "rsvg-convert (Debian's librsvg2-bin) must be installed; scripts/test.sh does";
    unsigned width = 0, height = 0;
    const std::vector<unsigned char> pixels = ReadPng(dir / "example.png", width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(width, 1000u);
    size_t inked = 0, wave = 0;
    // Steps over four bytes a pixel and ignores alpha. The bound `i + 3` keeps all of a pixel's
    // bytes within the buffer.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        // A pixel counts as inked as soon as one channel is below full white, so pale lines and
        // smoothed edges of letters count too.
        if (r < 255 || g < 255 || b < 255) ++inked;
        if (b > 150 && r < 80 && g < 150) ++wave;  // the traces' blue
    }
    // Widened before the multiplication, so that the product is not formed in 32 bits.
    const size_t all = static_cast<size_t>(width) * height;
    EXPECT_GT(inked, all / 10) << inked << " of " << all << " pixels not white";
    EXPECT_GT(wave, 1000u) << wave << " pixels of wave";
}

// Within one vibrator a weak slot draws small by default; --scale per-wave fills each chart.
TEST(PlotSvg, WavesShareTheirVibratorsScaleUnlessAskedNotTo) {
    // The wave in slot 0 runs from -1 to 1 and the one in slot 3 from -0.1 to 0.1, which makes the
    // second ten times weaker on a shared scale.
    KelVibratorDesc desc = OneWave({0, 1, 0, -1});
    desc.mAWaveDesc.mWaveParas[3].push_back({0, 0.1f, 0, -0.1f});
    desc.mAWaveDesc.mWaveLengths[3].push_back(4);
    const struct {
        vibdesc::AmplitudeScale scale;
        const char* says;
        const char* weakTop;  // the weak wave's upper axis label
        // On the shared scale the weak peak reaches 0.1 / 1 of the half-height; on a scale of its
        // own it reaches 0.1 / 0.1, the full one.
        double weakReach;     // how much of the half-height above zero its peak reaches
    } cases[] = {
            {vibdesc::AmplitudeScale::kShared, "one scale for every wave of this vibrator, -1 to 1",
             "\n1\n", 0.1},
            {vibdesc::AmplitudeScale::kPerWave, "each wave on a scale of its own", "\n0.1\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        vibdesc::PlotOptions options;
        options.scale = c.scale;
        const Doc doc = ParseSvg(vibdesc::PlotSvg("f.xml", {desc}, "", options));
        ASSERT_TRUE(doc);
        EXPECT_TRUE(Contains(Texts(ById(doc, "v1")), c.says)) << Texts(ById(doc, "v1"));
        const std::vector<const xmlNode*> strong = Find(ById(doc, "v1-slot0"), "g", "chart");
        const std::vector<const xmlNode*> weak = Find(ById(doc, "v1-slot3"), "g", "chart");
        ASSERT_EQ(strong.size(), 1u);
        ASSERT_EQ(weak.size(), 1u);
        EXPECT_TRUE(Contains(Texts(weak[0]), c.weakTop)) << Texts(weak[0]);
        // Measures the highest point of a trace as a share of the distance from the zero line to
        // the top edge. In a frame from y 10 to y 90 zero lies at 50, and a peak at y 46 gives 4 /
        // 40, or 0.1.
        const auto reach = [](const xmlNode* chart) {
            const Frame frame = FrameOf(chart);
            const double zero = (frame.top + frame.bottom) / 2;  // both ranges are symmetric
            double top = zero;
            for (const Point& p : TracePoints(chart)) top = std::min(top, p.y);
            return (zero - top) / (zero - frame.top);
        };
        // The strong wave sets the shared range and also fills a range of its own, so it reaches
        // the top under either option.
        EXPECT_NEAR(reach(strong[0]), 1, 0.02);
        EXPECT_NEAR(reach(weak[0]), c.weakReach, 0.02);
    }
}

TEST(PlotSvg, PictureNamesAreSafeAndApart) {
    // The number is padded to the digits of `count`, but to three at least: 12 of 1200 gives
    // `0012` and 1 of 1 gives `001`. Pages after the first add their number. Each byte outside the
    // accepted set turns into an underscore, so the two bytes of an accented letter give two. An
    // empty TYPE leaves out the dash, and 50 letters are cut to 40.
    const struct {
        size_t number, count;
        std::string type;
        size_t page;
        std::string name;
    } cases[] = {
            {7, 250, "LRA_MAIN", 1, "007-LRA_MAIN.svg"},
            {7, 250, "LRA_MAIN", 2, "007.2-LRA_MAIN.svg"},
            {12, 1200, "a b/../c\xC3\xA9", 1, "0012-a_b_.._c__.svg"},
            {1, 1, "", 1, "001.svg"},
            {3, 5, std::string(50, 'x'), 1, "003-" + std::string(40, 'x') + ".svg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vibdesc::PictureName(c.number, c.count, c.type, c.page), c.name);
    }
}

// The height that decides whether a file fits in one picture is the drawn picture's, found
// without drawing: for records of every shape, tables and warning included.
TEST(PlotSvg, HeightIsKnownBeforeDrawing) {
    std::vector<KelVibratorDesc> records;
    // Slot 0 gets 0, 1, 4, 5 or 13 waves and slot 3 half as many, rounded down: 0, 0, 2, 2 and 6.
    // This varies empty slots, the number of charts in a slot and the WAVE_NUM mismatch, since
    // mWaveNum stays 1.
    for (size_t waves : {0u, 1u, 4u, 5u, 13u}) {
        KelVibratorDesc desc = OneWave({0, 1, -1});
        desc.mType = "T" + std::to_string(waves);
        desc.mAWaveDesc.mWaveParas[0].assign(waves, {0.5f, -0.5f});
        desc.mAWaveDesc.mWaveLengths[0].assign(waves, 2);
        desc.mAWaveDesc.mWaveParas[3].assign(waves / 2, {1});
        desc.mAWaveDesc.mWaveLengths[3].assign(waves / 2, 1);
        desc.mLraParas = {{"F0", 170}, {"Q", 12.5f}};
        desc.mBoundaryParas = {{"AMP_LIMIT", {1, 0.9f, 0.8f}}};
        records.push_back(desc);
    }
    for (const std::string& warning : {std::string(), std::string("a banner")}) {
        for (vibdesc::AmplitudeScale scale :
             {vibdesc::AmplitudeScale::kShared, vibdesc::AmplitudeScale::kPerWave}) {
            vibdesc::PlotOptions options;
            options.scale = scale;
            // Starts from no records at all and takes one more each time, so the height is checked
            // for an empty picture and for each added shape.
            for (size_t count = 0; count <= records.size(); ++count) {
                const std::vector<KelVibratorDesc> some(records.begin(), records.begin() + count);
                const Doc doc = ParseSvg(vibdesc::PlotSvg("f.xml", some, warning, options));
                ASSERT_TRUE(doc);
                // Compared exactly: a height estimated even slightly wrong could let through a
                // picture that is over the limit, or split one that fits.
                EXPECT_EQ(vibdesc::PlotSvgHeight("f.xml", some, warning, options),
                          NumAttr(xmlDocGetRootElement(doc.get()), "height"))
                        << count << " records";
            }
        }
    }
}

// A tall picture in pages: each page no taller than asked, the pages together showing the whole
// picture in order, each chart on one page only, and no chart or table row cut by a page's edge.
TEST(PlotSvg, PagesCutBetweenChartsAndRows) {
    KelVibratorDesc desc = OneWave({0, 1});
    // Adds 40 waves to the one in slot 0, hence the 41 charts expected below, and 40 table rows
    // named P100 to P139, which share the prefix P1.
    for (int i = 0; i < 40; ++i) {
        desc.mAWaveDesc.mWaveParas[1].push_back({0, static_cast<float>(i)});
        desc.mLraParas["P" + std::to_string(100 + i)] = static_cast<float>(i);
    }
    constexpr double kMax = 900;
    const std::vector<std::string> pages = vibdesc::PlotSvgPages("f.xml", {desc}, "", {}, kMax);
    ASSERT_GE(pages.size(), 3u);
    // The same record without a limit of its own has to stay on one page, which shows that the
    // cuts come from kMax.
    EXPECT_EQ(vibdesc::PlotSvgPages("f.xml", {desc}, "", {}).size(), 1u);

    // Carries the bottom of one page's band over to the next page, so the bands are joined end to
    // end with no gap between them.
    double bandTop = 0;
    std::vector<std::pair<double, double>> bands;  // the picture's band each page shows
    size_t charts = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const Doc doc = ParseSvg(pages[i]);
        ASSERT_TRUE(doc);
        const xmlNode* svg = xmlDocGetRootElement(doc.get());
        const double height = NumAttr(svg, "height");
        EXPECT_LE(height, kMax);
        std::istringstream viewBox(Attr(svg, "viewBox"));
        double x = 0, y = 0, width = 0, viewHeight = 0;
        viewBox >> x >> y >> width >> viewHeight;
        // Equal heights mean that a page is shown at the picture's own scale and not stretched.
        EXPECT_EQ(viewHeight, height);
        // A page after the first names the file and itself in a line above its band.
        const double header = i == 0 ? 0 : bandTop - y;
        EXPECT_EQ(i == 0, header == 0);
        EXPECT_EQ(Contains(Texts(svg), "page " + std::to_string(i + 1) + " of " +
                                               std::to_string(pages.size()) + ", continued"),
                  i > 0);
        bands.emplace_back(y + header, y + viewHeight);
        bandTop = y + viewHeight;
        charts += Find(svg, "g", "chart").size();
    }
    EXPECT_EQ(charts, 41u);

    // Each chart and each table row of the picture lies wholly inside one page's band.
    const Doc whole = ParseSvg(vibdesc::PlotSvg("f.xml", {desc}, ""));
    ASSERT_TRUE(whole);
    const auto inOneBand = [&](double top, double bottom) {
        // The whole extent has to fit in a single band; one that starts in a band and ends in the
        // next is reported as cut.
        for (const auto& [from, to] : bands) {
            if (top >= from && bottom <= to) return true;
        }
        return false;
    };
    for (const xmlNode* chart : Find(xmlDocGetRootElement(whole.get()), "g", "chart")) {
        const std::string transform = Attr(chart, "transform");
        // The y offset is the number after the first space of the transform, and strtod stops at
        // the closing bracket: `translate(20 310)` gives 310.
        const double top = std::strtod(transform.substr(transform.find(' ') + 1).c_str(), nullptr);
        EXPECT_TRUE(inOneBand(top, top + 95)) << "chart at " << top;
    }
    for (const xmlNode* text : Find(xmlDocGetRootElement(whole.get()), "text")) {
        // rfind with position 0 tests for a prefix without searching the rest of the text.
        if (Content(text).rfind("P1", 0) != 0) continue;  // the LRA table's names
        const double baseline = NumAttr(text, "y");
        // A text's y is its baseline, so the row is taken to reach from 12 above it to 3 below it,
        // which covers letters that rise or hang.
        EXPECT_TRUE(inOneBand(baseline - 12, baseline + 3)) << Content(text) << " at " << baseline;
    }
}

// The pixel size that a PNG file's header gives, or 0 x 0.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
    // Only the header is read and no pixel is decoded, which keeps the check cheap for hundreds of
    // images.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {0, 0};
    const std::pair<unsigned, unsigned> size{image.width, image.height};
    // The structure is normally released by finish_read. As that is not called here, the reader's
    // state has to be freed by hand, after the size has been copied out.
    png_image_free(&image);
    return size;
}

// A device's file: 250 vibrators, the last with so many waves that it alone needs two pages.
std::string DeviceFile() {
    std::string xml = "<vibrators>\n";
    for (int v = 1; v <= 250; ++v) {
        // The count applies to each of the four slots, so the last vibrator has 1200 waves and
        // each of the others 8.
        const int waves = v == 250 ? 300 : 2;
        xml += "<vibrator TYPE=\"VIB_" + std::to_string(v) +
               "\" PLATFORM=\"p\"><LRA><F0>170</F0></LRA><AWAVE WAVE_NUM=\"2\">";
        for (const char* slot : {"Fs48", "Fs24", "Fs12", "Fs8"}) {
            xml += std::string("<") + slot + ">";
            for (int w = 0; w < waves; ++w) {
                xml += "<w LENGTH=\"4\">";
                for (int i = 0; i < 64; ++i) {
                    // Integers from -8 to 8 that vary with the sample, the wave and the vibrator.
                    // For v = 1, w = 0 and i = 5 this is (15 + 1) % 17 - 8, or 8.
                    xml += (i == 0 ? "" : ",") + std::to_string((i * (w + 3) + v) % 17 - 8);
                }
                xml += "</w>";
            }
            xml += std::string("</") + slot + ">";
        }
        xml += "</AWAVE></vibrator>\n";
    }
    return xml + "</vibrators>\n";
}

TEST(Plot, DeviceFilePlotsToPicturesThatRenderersTake) {
    const TempFile device(DeviceFile());
    const TempDir dir;

    // As one picture it is refused, pointing at the folder form, and nothing is written.
    const ToolRun single = RunVibdescApart({"plot", device.path(), "-o", dir / "all.svg"});
    EXPECT_EQ(single.status, 1);
    EXPECT_TRUE(Contains(single.err, "'-o DIR/'")) << single.err;
    EXPECT_FALSE(Exists(dir / "all.svg"));
    const ToolRun toStdout = RunVibdescApart({"plot", device.path(), "-o", "-"});
    EXPECT_EQ(toStdout.status, 1);
    EXPECT_EQ(toStdout.out, "");

    const ToolRun run = RunVibdescApart({"plot", device.path(), "-o", dir / "pictures/"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> written;
    // The names are collected before rsvg-convert runs, so the images it puts into the same folder
    // do not get into `written`.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "pictures")) {
        written.insert(entry.path().filename().string());
    }
    EXPECT_EQ(written.size(), 252u);  // 249 pictures, one of two pages, and the index

    // The index: a line per vibrator, its TYPE linking its first page, every picture linked.
    const std::string html = ReadFile(dir / "pictures/index.html");
    // The index is HTML and is read with libxml2's HTML parser instead of ParseSvg's strict XML
    // one. The tree has the same node type, so Find and Attr work on it unchanged.
    const std::unique_ptr<xmlDoc, DocFree> index(
            htmlReadMemory(html.data(), static_cast<int>(html.size()), "index.html", "UTF-8",
                           HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    ASSERT_TRUE(index);
    const std::vector<const xmlNode*> rows = Find(xmlDocGetRootElement(index.get()), "tr");
    ASSERT_EQ(rows.size(), 251u);  // and the head
    std::set<std::string> linked = {"index.html"};
    // Row 0 is the table's head, so rows[v] is the row of vibrator v, counted from 1 like the
    // pictures.
    for (size_t v = 1; v <= 250; ++v) {
        SCOPED_TRACE("vibrator " + std::to_string(v));
        const xmlNode* row = rows[v];
        EXPECT_EQ(Attr(row, "id"), "v" + std::to_string(v));
        const std::vector<const xmlNode*> links = Find(row, "a");
        // Ends the test before links[0] could be read from an empty row.
        ASSERT_GE(links.size(), 2u);
        EXPECT_EQ(Content(links[0]), "VIB_" + std::to_string(v));
        char name[32];
        std::snprintf(name, sizeof name, "%03zu-VIB_%zu.svg", v, v);
        EXPECT_EQ(Attr(links[0], "href"), name);
        // A row has one link on the TYPE and one for each page: two for a picture of one page,
        // three for the last vibrator with its two.
        EXPECT_EQ(links.size(), v == 250 ? 3u : 2u);
        for (const xmlNode* link : links) linked.insert(Attr(link, "href"));
    }
    // Equality of the sets proves both directions: no link leads to a file that is not there, and
    // no picture lies in the folder without a link. index.html was put into `linked` beforehand
    // because nothing links to it.
    EXPECT_EQ(linked, written);

    // Every picture is within bounds, and rsvg-convert draws each at its size.
    std::string list;
    for (const std::string& name : written) {
        if (name == "index.html") continue;
        const std::string svg = ReadFile(dir / "pictures/" + name);
        const Doc doc = ParseSvg(svg);
        ASSERT_TRUE(doc) << name;
        EXPECT_LE(NumAttr(xmlDocGetRootElement(doc.get()), "height"), vibdesc::kMaxPictureHeight)
                << name;
        list += name + "\n";
    }
    const TempFile names(list);
    // The shell changes folder first, so the listed names can stay bare, and the list itself is
    // opened only after that, which requires its path to be absolute. xargs runs up to four
    // renderers at once and exits with an error if one of them fails.
    const std::string render = "cd '" + dir / "pictures" + "' && xargs -P 4 -I{} rsvg-convert " +
                               "-o {}.png {} <'" + names.path() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << "rsvg-convert refused a picture";
    for (const std::string& name : written) {
        if (name == "index.html") continue;
        // The command appends .png to the full name, so `007-VIB_7.svg` is rendered to
        // `007-VIB_7.svg.png`.
        const auto [width, height] = PngSize(dir / "pictures/" + name + ".png");
        EXPECT_EQ(width, 1000u) << name;
        EXPECT_GT(height, 300u) << name;
        EXPECT_LE(height, 32767u) << name;
    }
    // A page holds what it shows: the card's header on the first, the rest of its charts on
    // the second.
    const std::string first = ReadFile(dir / "pictures/250-VIB_250.svg");
    const std::string last = ReadFile(dir / "pictures/250.2-VIB_250.svg");
    EXPECT_TRUE(Contains(first, "vibrator 250 of 250"));
    // The title names the vibrator as its card does, not as "1 of 250 vibrators".
    EXPECT_FALSE(Contains(first, "of 250 vibrators")) << "a second count in the title";
    EXPECT_TRUE(Contains(last, "page 2 of 2, continued"));
    // The card's header must not be repeated on the second page, where only the continued heading
    // tells which picture it belongs to.
    EXPECT_FALSE(Contains(last, "vibrator 250 of 250"));

    // One vibrator picked keeps its number in the file.
    const ToolRun picked =
            RunVibdescApart({"plot", device.path(), "--type", "VIB_7", "-o", dir / "picked/"});
    ASSERT_EQ(picked.status, 0) << picked.err;
    // The 007 in the name and the 7 in the picture come from the place in the file, not from the
    // place among the selected ones, where it would be 1.
    const std::string picture = ReadFile(dir / "picked/007-VIB_7.svg");
    EXPECT_TRUE(Contains(picture, "vibrator 7 of 250"));
    EXPECT_FALSE(Contains(picture, "of 250 vibrators")) << "a second count in the title";
    EXPECT_TRUE(Contains(ReadFile(dir / "picked/index.html"), "1 of 250 vibrators"));
}

// `vibrators` vibrators of TYPE V1, V2, ..., each with `waves` short waves in each slot; the
// wave `changed` of V`changedIn` (from 1; 0: none) reads otherwise.
std::string ManyWaves(int vibrators, int waves, int changedIn = 0, int changed = 0) {
    std::string xml = "<vibrators>\n";
    for (int v = 1; v <= vibrators; ++v) {
        xml += "<vibrator TYPE=\"V" + std::to_string(v) +
               "\" PLATFORM=\"p\"><LRA><F0>170</F0></LRA><AWAVE WAVE_NUM=\"" +
               std::to_string(waves) + "\">";
        for (const char* slot : {"Fs48", "Fs24", "Fs12", "Fs8"}) {
            xml += std::string("<") + slot + ">";
            for (int w = 0; w < waves; ++w) {
                // Only the name Fs48 has a 4 as its third character, so the change lands in that
                // slot alone. `changed` counts from 0 while `changedIn` counts from 1, and the
                // default 0 for the latter matches no vibrator.
                xml += v == changedIn && w == changed && slot[2] == '4' ? "<w>0,0.5</w>"
                                                                        : "<w>0,1</w>";
            }
            xml += std::string("</") + slot + ">";
        }
        xml += "</AWAVE></vibrator>\n";
    }
    return xml + "</vibrators>\n";
}

// A picture too tall for one file is refused from its layout, in both forms of plot: the refusal
// needs about the memory of the same command drawing one of the vibrators (reading the files
// included), far less than the picture it would have drawn.
TEST(Plot, TooTallPictureIsRefusedWithoutDrawingIt) {
    // Empty waves: a few bytes each in the file, a chart each in the picture.
    constexpr int kVibrators = 70;
    std::string xml = "<vibrators>\n";
    for (int v = 1; v <= kVibrators; ++v) {
        xml += "<v TYPE=\"V" + std::to_string(v) + "\"><AWAVE><Fs48>";
        for (int w = 0; w < 800; ++w) xml += "<w/>";
        xml += "</Fs48></AWAVE></v>\n";
    }
    const TempFile file(xml + "</vibrators>\n");
    // clear alone keeps the string's capacity; the next call asks for the memory to be given back
    // before the measured runs.
    xml.clear();
    xml.shrink_to_fit();

    // The whole picture would be about as large as the first vibrator's, times the vibrators.
    std::vector<KelVibratorDesc> records;
    ASSERT_EQ(ParseSingleVibratorDesc(records, file.path().c_str()), 0);
    ASSERT_EQ(records.size(), static_cast<size_t>(kVibrators));
    // An estimate from one record, so that the test itself does not have to draw the huge picture.
    // It serves as the yardstick for the memory limit below.
    const double wouldDraw =
            static_cast<double>(vibdesc::PlotSvg("f.xml", {records[0]}, "").size()) * kVibrators;
    // The yardstick must be large for the limit to mean something: a quarter of 30 million bytes
    // is about 7300 KiB, well above small differences between two runs.
    EXPECT_GT(wouldDraw, 30e6);

    const struct {
        const char* name;
        std::vector<std::string> args;  // the refused picture; with "--type V1", one vibrator's
        std::string err;
    } cases[] = {
            {"plot",
             {"plot", file.path(), "-o", "-"},
             "draw one picture per vibrator with '-o DIR/'"},
            {"plot --compare",
             {"plot", "--compare", file.path(), file.path(), "-o", "-"},
             "draw one picture per vibrator that differs with '-o DIR/'"},
    };
    // Under AddressSanitizer freed memory waits in a quarantine and would count in the peak: the
    // children measured here hand it back at once. Other builds ignore the variable.
    const struct QuarantineOff {
        // Remembers the earlier setting and also whether there was one, since an unset variable
        // has to be removed again at the end and not set to an empty text.
        std::optional<std::string> kept;
        QuarantineOff() {
            if (const char* options = std::getenv("ASAN_OPTIONS")) kept = options;
            // Added after the existing options, so that those stay in force. The children inherit
            // the variable from this process.
            const std::string off = kept ? *kept + ":quarantine_size_mb=0" : "quarantine_size_mb=0";
            ::setenv("ASAN_OPTIONS", off.c_str(), 1);
        }
        // Restoring in a destructor covers the early return of a failed ASSERT as well, so later
        // tests see the environment as it was.
        ~QuarantineOff() {
            if (kept) {
                ::setenv("ASAN_OPTIONS", kept->c_str(), 1);
            } else {
                ::unsetenv("ASAN_OPTIONS");
            }
        }
    } quarantineOff;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> oneArgs = c.args;
        oneArgs.insert(oneArgs.end(), {"--type", "V1"});
        const ToolRun oneVibrator = RunVibdescApart(oneArgs);
        ASSERT_EQ(oneVibrator.status, 0) << oneVibrator.err;
        // A peak of zero would mean that nothing was measured, and then the comparison below would
        // prove nothing.
        EXPECT_GT(oneVibrator.peakKiB, 0);
        const ToolRun run = RunVibdescApart(c.args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(Contains(run.err, "taller than the 32000 pixels")) << run.err;
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
        EXPECT_EQ(run.out, "");
        // Both runs load the program and read the same files, so subtracting one peak from the
        // other leaves what the refusal needed beyond that. Multiplying by 1024 turns KiB into the
        // bytes that the picture is counted in.
        EXPECT_LT(static_cast<double>(run.peakKiB - oneVibrator.peakKiB) * 1024, wouldDraw / 4)
                << run.peakKiB << " KiB, " << oneVibrator.peakKiB
                << " KiB for one vibrator, against a picture of " << wouldDraw << " bytes";
    }
}

// --compare: two readings on the same charts.

// Point x of index i on a chart's index axis of `span` samples.
double IndexX(const Frame& frame, size_t i, size_t span) {
    // `span` samples have span - 1 steps between them, so index 0 lies on the left edge and the
    // last one on the right: index 2 of 4 in a frame from 0 to 300 is at 200. `span` must be at
    // least 2.
    return frame.left +
           (frame.right - frame.left) * static_cast<double>(i) / static_cast<double>(span - 1);
}

// Vertices of one reading only: the old one's paths also carry the class `old`, and the new one's
// do not. Unlike TracePoints it leaves out dots, so the tests use it on waves that are drawn as
// lines.
std::vector<Point> PointsOf(const xmlNode* chart, const char* cls, bool old) {
    std::vector<Point> points;
    for (const xmlNode* path : Find(chart, "path", cls)) {
        if (HasClass(path, "old") != old) continue;
        for (const Point& p : PathPoints(Attr(path, "d"))) points.push_back(p);
    }
    return points;
}

TEST(PlotCompareSvg, ChangedWavesShowBothReadingsAndTheLargestDifference) {
    KelVibratorDesc before = OneWave({0, 0.25, 0.5, 0});
    before.mAWaveDesc.mWaveParas[0].push_back({0, 1, 0.5, 1, 0});
    before.mAWaveDesc.mWaveLengths[0].push_back(5);
    before.mAWaveDesc.mWaveParas[1].push_back({1, 2});
    before.mAWaveDesc.mWaveLengths[1].push_back(2);
    KelVibratorDesc after = before;
    // Slot by slot, the edits give one case each: a changed sample and a longer wave in slot 0, a
    // wave taken out of slot 1 and one added to slot 2. `gone` is left out of the new list and
    // `same` is in both.
    after.mAWaveDesc.mWaveParas[0][0][2] = 0.531f;
    after.mAWaveDesc.mWaveParas[0][1] = {0, 1, 0.5, 1, 0, 1, 0.5, 1, 0};  // 5 -> 9 samples
    after.mAWaveDesc.mWaveLengths[0][1] = 9;
    after.mAWaveDesc.mWaveParas[1].clear();
    after.mAWaveDesc.mWaveLengths[1].clear();
    after.mAWaveDesc.mWaveParas[2].push_back({3, 4});
    after.mAWaveDesc.mWaveLengths[2].push_back(2);
    KelVibratorDesc gone = OneWave({1});
    gone.mType = "GONE";
    KelVibratorDesc same = OneWave({1, 2, 3});
    same.mType = "SAME";

    const Doc doc = ParseSvg(vibdesc::PlotCompareSvg("old.xml", {before, gone, same}, "new.xml",
                                                     {after, same}, 0, ""));
    ASSERT_TRUE(doc);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    std::vector<std::string> cards;
    for (const xmlNode* card : Find(root, "g", "vibrator")) cards.push_back(Attr(card, "class"));
    // The class attribute is compared whole and in order, which also shows that a removed vibrator
    // keeps its place between its old neighbours. That is why the unchanged one is found below as
    // v3.
    EXPECT_EQ(cards,
              (std::vector<std::string>{"vibrator changed", "vibrator removed", "vibrator same"}));

    const struct {
        const char* slot;
        std::vector<std::string> charts;
    } slots[] = {{"v1-slot0", {"chart changed", "chart changed"}},
                 {"v1-slot1", {"chart removed"}},
                 {"v1-slot2", {"chart added"}},
                 {"v3-slot0", {"chart same"}}};
    for (const auto& s : slots) {
        SCOPED_TRACE(s.slot);
        const xmlNode* row = ById(doc, s.slot);
        ASSERT_NE(row, nullptr);
        std::vector<std::string> charts;
        for (const xmlNode* chart : Find(row, "g", "chart")) charts.push_back(Attr(chart, "class"));
        EXPECT_EQ(charts, s.charts);
    }

    // The retuned sample: both traces, a line at index 2 and the summary under the chart.
    const xmlNode* retuned = Find(ById(doc, "v1-slot0"), "g", "chart")[0];
    const Frame frame = FrameOf(retuned);
    // Four samples are few enough to be drawn one by one, so each trace must have exactly four
    // vertices.
    EXPECT_EQ(PointsOf(retuned, "trace", true).size(), 4u);
    EXPECT_EQ(PointsOf(retuned, "trace", false).size(), 4u);
    const std::vector<const xmlNode*> delta = Find(retuned, "line", "delta");
    ASSERT_EQ(delta.size(), 1u);
    // There is a single line, at the largest difference, on the axis of four samples that both
    // traces share. The change from 0.5 to 0.531 at index 2 gives the 0.031 of the summary.
    EXPECT_NEAR(NumAttr(delta[0], "x1"), IndexX(frame, 2, 4), 0.1);
    EXPECT_TRUE(Contains(Texts(retuned), "1 differs \xC2\xB7 max |\xCE\x94| 0.031 at 2"))
            << Texts(retuned);

    // Waves of different lengths share one index axis: the old wave's last sample, index 4,
    // stands halfway along the new wave's nine.
    const xmlNode* longer = Find(ById(doc, "v1-slot0"), "g", "chart")[1];
    const Frame longerFrame = FrameOf(longer);
    double oldRight = 0;
    for (const Point& p : PointsOf(longer, "trace", true)) oldRight = std::max(oldRight, p.x);
    // Index 4 of nine samples is 4 / 8 of the width. If each reading were stretched over the whole
    // chart, the old trace would end at the right edge.
    EXPECT_NEAR(oldRight, IndexX(longerFrame, 4, 9), 0.1);
    EXPECT_TRUE(Contains(Texts(longer), "LENGTH 5 \xE2\x86\x92 9")) << Texts(longer);

    // A removed wave is drawn in the old reading's colour alone, an added one in the new one's.
    const xmlNode* removed = Find(ById(doc, "v1-slot1"), "g", "chart")[0];
    EXPECT_FALSE(PointsOf(removed, "trace", true).empty());
    EXPECT_TRUE(PointsOf(removed, "trace", false).empty());
    const xmlNode* added = Find(ById(doc, "v1-slot2"), "g", "chart")[0];
    EXPECT_TRUE(PointsOf(added, "trace", true).empty());
    EXPECT_FALSE(PointsOf(added, "trace", false).empty());
}

// What a picture marks, slot by slot: the slot that WAVE_NUM disagrees with, and each chart
// framed for its infinities and NaN with their count.
std::string MarksOf(const Doc& doc, size_t vibrators) {
    // Everything is gathered as lines of text, so two pictures are compared with one string
    // comparison and a failure shows which mark differs. A `?` takes the place of a note that does
    // not read as it should.
    std::string marks;
    for (size_t v = 1; v <= vibrators; ++v) {
        for (size_t slot = 0; slot < 4; ++slot) {
            const std::string id = "v" + std::to_string(v) + "-slot" + std::to_string(slot);
            const xmlNode* row = ById(doc, id);
            // A slot without a row of its own is skipped, so the caller's expected text has to
            // show which rows were there.
            if (row == nullptr) continue;
            if (HasClass(row, "mismatch")) {
                marks += id + " mismatch" + (Contains(Texts(row), "WAVE_NUM is 1") ? "" : "?") +
                         "\n";
            }
            const std::vector<const xmlNode*> charts = Find(row, "g", "chart");
            for (size_t i = 0; i < charts.size(); ++i) {
                // The `nf` rectangle marks a chart with values that are not finite; charts without
                // one add no line.
                if (Find(charts[i], "rect", "nf").empty()) continue;
                const std::vector<const xmlNode*> notes = Find(charts[i], "text", "bad");
                marks += id + " wave " + std::to_string(i + 1) + " nf " +
                         (notes.size() == 1 ? Content(notes[0]) : "?") + "\n";
            }
        }
    }
    return marks;
}

// The compared picture marks what the plain one marks, of the reading that each card shows.
TEST(PlotCompareSvg, MarksWhatThePlainPictureMarks) {
    KelVibratorDesc desc = OneWave({0, NAN, 1});
    // Two waves in slot 2 against a WAVE_NUM of 1 make that slot the fullest and a mismatch, and
    // only the first of them holds an infinity.
    for (const std::vector<float>& wave : {std::vector<float>{INFINITY}, {1, 2}}) {
        desc.mAWaveDesc.mWaveParas[2].push_back(wave);
        desc.mAWaveDesc.mWaveLengths[2].push_back(static_cast<float>(wave.size()));
    }
    KelVibratorDesc other = OneWave({-INFINITY});
    other.mType = "U";
    const std::vector<KelVibratorDesc> records = {desc, other};
    const Doc plain = ParseSvg(vibdesc::PlotSvg("f.xml", records, ""));
    ASSERT_TRUE(plain);
    const std::string expected = MarksOf(plain, 2);
    // Pins the plain picture's marks to a literal, so that the comparisons below cannot succeed by
    // both sides being empty.
    EXPECT_EQ(expected,
              "v1-slot0 wave 1 nf 1 nan\n"
              "v1-slot2 mismatch\n"
              "v1-slot2 wave 1 nf 1 +inf\n"
              "v2-slot0 wave 1 nf 1 -inf\n");
    // All records on both sides, only on the old side and only on the new side: a card that shows
    // a single reading has to mark that reading's flaws too.
    const struct {
        const char* name;
        std::vector<KelVibratorDesc> before, after;
    } comparisons[] = {
            {"same", records, records}, {"removed", records, {}}, {"added", {}, records}};
    for (const auto& c : comparisons) {
        SCOPED_TRACE(c.name);
        const Doc compared =
                ParseSvg(vibdesc::PlotCompareSvg("old.xml", c.before, "new.xml", c.after, 0, ""));
        ASSERT_TRUE(compared);
        EXPECT_EQ(MarksOf(compared, 2), expected);
    }
}

TEST(Plot, CompareDrawsTheExampleAgainstARetunedCopy) {
    const TempDir dir;
    std::string retunedText = ReadFile(kExample);
    const std::string from = "0, 0.512, 0.655, 0.419";
    // Ends the test when the example no longer holds this text, because replacing at npos would
    // throw instead.
    ASSERT_NE(retunedText.find(from), std::string::npos);
    retunedText.replace(retunedText.find(from), from.size(), "0, 0.3, 0.4, 0.2");
    const TempFile retuned(retunedText);
    const std::string reformatted = VIBDESC_SHARED_DATA_DIR "/diff/vibrators-reformatted.xml";

    const auto chartClasses = [](const std::string& svg) {
        std::map<std::string, size_t> classes;
        const Doc doc = ParseSvg(svg);
        // ParseSvg has already recorded the failure; the empty map then makes the caller's
        // comparison fail as well.
        if (!doc) return classes;
        for (const xmlNode* chart : Find(xmlDocGetRootElement(doc.get()), "g", "chart")) {
            ++classes[Attr(chart, "class")];
        }
        return classes;
    };
    const ToolRun same = RunVibdescApart({"plot", "--compare", kExample, reformatted, "-o", "-"});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(chartClasses(same.out), (std::map<std::string, size_t>{{"chart same", 20}}));
    EXPECT_TRUE(Contains(same.out, "the same records"));

    const std::string svg = dir / "compare.svg";
    const ToolRun run = RunVibdescApart({"plot", "--compare", kExample, retuned.path(), "-o", svg});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(chartClasses(ReadFile(svg)),
              (std::map<std::string, size_t>{{"chart same", 19}, {"chart changed", 1}}));
    // The three edits change samples by 0.212, 0.255 and 0.219. All of them are below 0.3, so the
    // retuned chart counts as the same.
    const ToolRun tolerant = RunVibdescApart(
            {"plot", "--compare", kExample, retuned.path(), "--tolerance", "0.3", "-o", "-"});
    EXPECT_EQ(chartClasses(tolerant.out), (std::map<std::string, size_t>{{"chart same", 20}}));

    // Drawn by a real renderer, the old reading's colour shows where the wave was retuned, and
    // beyond the legend only there.
    const auto oldPixels = [&dir](const std::string& svgPath, const std::string& name) {
        const std::string png = dir / name;
        EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svgPath + "'").c_str()), 0);
        unsigned width = 0, height = 0;
        const std::vector<unsigned char> pixels = ReadPng(png, width, height);
        EXPECT_FALSE(pixels.empty());
        size_t count = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
            if (r > 150 && g > 50 && g < 110 && b < 60) ++count;  // the old trace's orange
        }
        return count;
    };
    const std::string sameSvg = dir / "same.svg";
    ASSERT_EQ(RunVibdescApart({"plot", "--compare", kExample, reformatted, "-o", sameSvg}).status,
              0);
    // In a picture without differences this colour can come only from the legend, which makes its
    // pixel count the base that the changed picture has to exceed clearly.
    const size_t legend = oldPixels(sameSvg, "same.png");
    EXPECT_GT(legend, 0u);
    EXPECT_GT(oldPixels(svg, "compare.png"), legend + 40);
}

TEST(Plot, CompareExitStatusesAndWhereThePictureGoes) {
    const TempDir dir;
    const TempFile stopped(
            "<vibrators><v TYPE=\"KEPT\" PLATFORM=\"p\"/><v PLATFORM=\"p\"/><v TYPE=\"U\"/>"
            "</vibrators>");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of stderr
    } cases[] = {
            {"missing file", {"plot", "--compare", kExample, "no/such.xml"}, 2, "no such file"},
            {"stopped at an element without TYPE",
             {"plot", "--compare", kExample, stopped.path(), "-o", dir / "s.svg"},
             1,
             stopped.path() + ": reading stopped at a vibrator element without"},
            {"one file", {"plot", "--compare", kExample}, 2, "--compare"},
            {"no such TYPE",
             {"plot", "--compare", kExample, kSlots, "--type", "NONE", "-o", "-"},
             1,
             "TYPE \"NONE\""},
            {"bad tolerance",
             {"plot", "--compare", kExample, kSlots, "--tolerance", "-2"},
             2,
             "'-2' is not a finite number"},
            {"no such scale",
             {"plot", "--compare", kExample, kSlots, "--scale", "log"},
             2,
             "--scale"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunVibdescApart(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
    }
    // As in the plain form, an early stop does not prevent the picture; it is drawn with the
    // warning in it although the exit status is 1.
    EXPECT_TRUE(Contains(ReadFile(dir / "s.svg"), "reading stopped at a vibrator element"));

    const ToolRun help = RunVibdescApart({"plot", "--compare", "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    for (const char* option : {"--output", "--type", "--scale", "--tolerance", "--overwrite"}) {
        EXPECT_TRUE(Contains(help.out, option)) << option << " in\n" << help.out;
    }
    EXPECT_TRUE(Contains(help.out, "one SVG per vibrator that differs")) << help.out;

    // Without -o the picture goes beside NEW as .compare.svg, apart from plot's own NEW.svg.
    const std::string copy = dir / "desc.v2.xml";
    // The picture goes beside NEW, so NEW is a copy in the temporary directory and the test data's
    // own folder stays untouched.
    std::filesystem::copy_file(kSlots, copy);
    const ToolRun beside =
            RunVibdescApart({"plot", "--compare", kExample, copy, "--type", "SECOND"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    const std::string svg = ReadFile(dir / "desc.v2.compare.svg");
    EXPECT_TRUE(ParseSvg(svg));
    EXPECT_TRUE(Contains(svg, "SECOND"));
    EXPECT_FALSE(Exists(dir / "desc.v2.svg"));
}

// No form of plot writes onto a file it reads, whatever it is called, nor onto a file vibdesc did
// not write unless --overwrite says so.
TEST(Plot, NeverWritesOntoAnInputOrAFileItDidNotWrite) {
    const TempDir dir;
    const std::string input = dir / "vibrators.xml";
    std::filesystem::copy_file(kSlots, input);
    const std::string original = ReadFile(input);
    // The hard link is the same file under a second name, and the next line adds a symbolic link
    // to it. Comparing path texts would recognise neither; the tool has to tell by the file
    // itself.
    std::filesystem::create_hard_link(input, dir / "hard.xml");
    std::filesystem::create_symlink(input, dir / "soft.xml");
    const std::string notes = dir / "notes.svg";
    { std::ofstream(notes) << "my own drawing"; }
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string stdinFile;
        std::string err;  // a part of stderr
    } refused[] = {
            {"onto FILE", {"plot", input, "-o", input}, "", "is a file that this command reads"},
            {"onto FILE by another name",
             {"plot", input, "-o", dir / "./vibrators.xml"},
             "",
             "is a file that this command reads"},
            {"onto a hard link", {"plot", input, "-o", dir / "hard.xml"}, "", "this command reads"},
            {"onto a symbolic link", {"plot", input, "-o", dir / "soft.xml"}, "", "command reads"},
            {"onto FILE with --overwrite",
             {"plot", input, "-o", input, "--overwrite"},
             "",
             "is a file that this command reads"},
            {"onto standard input's file", {"plot", "-", "-o", input}, input, "command reads"},
            {"compare onto OLD",
             {"plot", "--compare", input, kExample, "-o", input},
             "",
             "is a file that this command reads"},
            {"compare onto NEW",
             {"plot", "--compare", kExample, input, "-o", input, "--overwrite"},
             "",
             "is a file that this command reads"},
            {"onto a file vibdesc did not write",
             {"plot", kSlots, "-o", notes},
             "",
             "notes.svg exists and is not a picture that vibdesc wrote; name another file, or "
             "replace it with --overwrite"},
            {"compare onto a file vibdesc did not write",
             {"plot", "--compare", kSlots, kExample, "-o", notes},
             "",
             "notes.svg exists and is not a picture that vibdesc wrote"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Each of these runs has to be refused, also the ones with --overwrite, which lifts the
        // protection of foreign files but not that of inputs.
        const ToolRun run = RunVibdescApart(c.args, c.stdinFile);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
        // Both files are compared in full after each run, so opening one for writing and emptying
        // it before the refusal would be noticed too.
        EXPECT_EQ(ReadFile(input), original);
        EXPECT_EQ(ReadFile(notes), "my own drawing");
    }

    // A picture that vibdesc wrote is replaced without asking; another file with --overwrite.
    const std::string picture = dir / "picture.svg";
    EXPECT_EQ(RunVibdescApart({"plot", kSlots, "-o", picture}).status, 0);
    const ToolRun again = RunVibdescApart({"plot", kExample, "-o", picture});
    EXPECT_EQ(again.status, 0) << again.err;
    // LRA_MAIN comes from the second input, which shows that the earlier picture was really
    // replaced and not just left with a success status.
    EXPECT_TRUE(Contains(ReadFile(picture), "LRA_MAIN")) << ReadFile(picture).substr(0, 300);
    const ToolRun forced = RunVibdescApart({"plot", kSlots, "-o", notes, "--overwrite"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(ParseSvg(ReadFile(notes)));
}

// An input without a name of its own to put a picture beside goes to stdout. The runs may not
// write into /dev or /proc: a picture put beside such an input fails here and lands nowhere.
TEST(Plot, InputThatIsNotARegularFileDrawsToStdout) {
    // Three names for the same standard input. The last two look like ordinary paths, so the tool
    // must look at what they lead to before it makes up a name beside them.
    for (const std::string input : {"-", "/dev/stdin", "/proc/self/fd/0"}) {
        SCOPED_TRACE(input);
        const ToolRun run = RunVibdescUnprivileged({"plot", input}, kSlots);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(ParseSvg(run.out));
        const ToolRun compare =
                RunVibdescUnprivileged({"plot", "--compare", kSlots, input}, kSlots);
        EXPECT_EQ(compare.status, 0) << compare.err;
        EXPECT_TRUE(Contains(compare.out, "<svg ")) << compare.err;
    }
    EXPECT_FALSE(Exists("/dev/stdin.svg"));
    EXPECT_FALSE(Exists("/dev/stdin.compare.svg"));
    EXPECT_FALSE(Exists("/proc/self/fd/0.svg"));
}

// A folder of pictures keeps only this run's pictures of vibdesc's, and every file of others.
TEST(Plot, FolderLosesOnlyTheEarlierRunsPictures) {
    const TempDir dir;
    const std::string folder = dir / "pictures/";
    std::string many = "<vibrators>";
    for (int i = 0; i < 12; ++i) many += "<v TYPE=\"T" + std::to_string(i) + "\" PLATFORM=\"p\"/>";
    const TempFile twelve(many + "</vibrators>");
    ASSERT_EQ(RunVibdescApart({"plot", twelve.path(), "-o", folder}).status, 0);
    // Numbers in the names start at 1 while the types start at T0, hence 012 for T11.
    EXPECT_TRUE(Exists(folder + "012-T11.svg"));
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder + "README") << "mine";
        // Shaped just like one of the tool's own names, but listed in no index. It shows that a
        // name's form alone is no reason to delete a file.
        std::ofstream(folder + "099-MINE.svg") << "mine too";
    }
    const ToolRun second = RunVibdescApart({"plot", kSlots, "-o", folder});
    EXPECT_EQ(second.status, 0) << second.err;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    // The twelve pictures of the first run are gone, and 001 and 002 now bear the new types. Each
    // reserved character or space of `A&B <1> "x"` has become an underscore.
    const std::set<std::string> expected = {"001-A_B__1___x_.svg", "002-SECOND.svg", "index.html",
                                            "README", "099-MINE.svg"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadFile(folder + "099-MINE.svg"), "mine too");

    // Someone else's index.html or a picture's name taken by another file: refused, unchanged.
    const std::string other = dir / "other/";
    std::filesystem::create_directories(other);
    {
        std::ofstream(other + "index.html") << "<p>a page of mine</p>";
        std::ofstream(other + "002-SECOND.svg") << "mine";
    }
    const ToolRun refused = RunVibdescApart({"plot", kSlots, "-o", other});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "index.html exists and is not a picture that vibdesc wrote"))
            << refused.err;
    EXPECT_EQ(ReadFile(other + "index.html"), "<p>a page of mine</p>");
    // With the foreign index out of the way, the next run gets as far as the second obstacle, a
    // foreign file under a picture's name.
    std::filesystem::remove(other + "index.html");
    const ToolRun taken = RunVibdescApart({"plot", kSlots, "-o", other});
    EXPECT_EQ(taken.status, 1);
    EXPECT_TRUE(Contains(taken.err, "002-SECOND.svg exists and is not")) << taken.err;
    // The name of the first picture was free and yet nothing was written: all targets are checked
    // before any is drawn, so a refusal leaves no half-filled folder.
    EXPECT_FALSE(Exists(other + "001-A_B__1___x_.svg"));
    const ToolRun forced = RunVibdescApart({"plot", kSlots, "-o", other, "--overwrite"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(ParseSvg(ReadFile(other + "002-SECOND.svg")));
}

// An earlier index's name is removed only where it is a plain picture in the folder that an index
// of vibdesc's listed, and not an input; the plain picture 006-GONE.svg that the same index lists
// shows that the removal ran. Each run starts outside the folder, in the case's own.
TEST(Plot, FolderRemovesNothingButItsOwnEarlierPictures) {
    // The comment in the second line is what marks an index as the tool's own; the case without it
    // shows that its links are then not followed.
    const std::string ours = "<!DOCTYPE html>\n<!-- written by vibdesc plot -->\n";
    const std::string listed = "<a href=\"005-OLD.svg\">5</a><a href=\"006-GONE.svg\">6</a>";
    enum class Old { kPlain, kInput, kLink };  // what pics/005-OLD.svg is
    const struct {
        const char* name;
        std::string index;  // pics/index.html
        Old old;
        std::vector<std::string> more;  // options after FILE -o pics/
        bool gone;                      // whether pics/006-GONE.svg is removed
    } cases[] = {
            {"names with a folder in them",
             ours + "<a href=\"sub/005-OLD.svg\">s</a><a href=\"../005-OLD.svg\">u</a>" +
                     "<a href=\"006-GONE.svg\">6</a>",
             Old::kPlain,
             {},
             true},
            {"an index that vibdesc did not write, replaced with --overwrite",
             "<p>my own page</p>" + listed,
             Old::kPlain,
             {"--overwrite"},
             false},
            {"the input, listed and named from outside the folder",
             ours + listed,
             Old::kInput,
             {},
             true},
            {"a symbolic link under a listed name", ours + listed, Old::kLink, {}, true},
    };
    const std::string description = ReadFile(kSlots);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a directory of its own, so what one run removes or writes cannot affect
        // the next.
        const TempDir dir;
        std::filesystem::create_directories(dir / "pics/sub");
        std::ofstream(dir / "pics/index.html") << c.index;
        for (const char* mine :
             {"pics/sub/005-OLD.svg", "005-OLD.svg", "mine.svg", "pics/006-GONE.svg"}) {
            std::ofstream(dir / mine) << "mine";
        }
        if (c.old == Old::kLink) {
            // A relative link target counts from the folder that holds the link, so this leads to
            // mine.svg one level up.
            std::filesystem::create_symlink("../mine.svg", dir / "pics/005-OLD.svg");
        } else {
            std::ofstream(dir / "pics/005-OLD.svg")
                    << (c.old == Old::kInput ? description : "mine");
        }
        // The input is named relative to the directory the run starts in, while the index lists it
        // relative to pics/. Only resolving both shows that they are one file, which must then be
        // kept.
        std::vector<std::string> args = {"plot", c.old == Old::kInput ? "pics/005-OLD.svg" : kSlots,
                                         "-o", "pics/"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ToolRun run = RunVibdesc(args, dir / "");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Contains(ReadFile(dir / "pics/index.html"), "002-SECOND.svg"));
        // Unequal is the right test: where `gone` is true the file must not exist, and where it is
        // false it must.
        EXPECT_NE(Exists(dir / "pics/006-GONE.svg"), c.gone);
        for (const char* mine : {"pics/sub/005-OLD.svg", "005-OLD.svg", "mine.svg"}) {
            EXPECT_EQ(ReadFile(dir / mine), "mine") << mine;
        }
        // 005-OLD.svg survives in each case, for a different reason each time: listed only under
        // other folders, listed by a foreign index, being the input, or being a link. Reading
        // through the link also shows that its target is unchanged.
        EXPECT_EQ(ReadFile(dir / "pics/005-OLD.svg"), c.old == Old::kInput ? description : "mine");
        EXPECT_EQ(std::filesystem::is_symlink(dir / "pics/005-OLD.svg"), c.old == Old::kLink);
    }

    // A link under a listed name that this run draws again leads to a file that no index listed:
    // it is replaced only as `-o FILE` through a link would be, with --overwrite.
    const TempDir dir;
    ASSERT_EQ(RunVibdescApart({"plot", kSlots, "-o", dir / "pics/"}).status, 0);
    std::ofstream(dir / "mine.svg") << "mine";
    std::filesystem::remove(dir / "pics/002-SECOND.svg");
    std::filesystem::create_symlink("../mine.svg", dir / "pics/002-SECOND.svg");
    const ToolRun refused = RunVibdescApart({"plot", kSlots, "-o", dir / "pics/"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "002-SECOND.svg exists and is not a picture that vibdesc"))
            << refused.err;
    EXPECT_EQ(ReadFile(dir / "mine.svg"), "mine");
    const ToolRun forced = RunVibdescApart({"plot", kSlots, "-o", dir / "pics/", "--overwrite"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // With --overwrite the picture is written through the link: the link itself stays and the file
    // it leads to gets the new content.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pics/002-SECOND.svg"));
    EXPECT_TRUE(Contains(ReadFile(dir / "mine.svg"), "SECOND"));
}

// --compare shares a vibrator's amplitude scale over both readings unless asked not to: a weak
// slot stays weak beside a strong one, as in plot.
TEST(PlotCompareSvg, ChartsShareTheVibratorsScaleUnlessAskedNotTo) {
    KelVibratorDesc before = OneWave({0, 1, 0, -1});
    before.mAWaveDesc.mWaveParas[3].push_back({0, 0.1f, 0, -0.1f});
    before.mAWaveDesc.mWaveLengths[3].push_back(4);
    KelVibratorDesc after = before;
    // Only the weak wave's peak changes. On a scale of its own the chart must cover both readings,
    // so its top label is 0.12, the larger peak, and not 0.1.
    after.mAWaveDesc.mWaveParas[3][0][1] = 0.12f;
    for (const auto& [scale, weakTop] : {std::pair<vibdesc::AmplitudeScale, const char*>{
                                                 vibdesc::AmplitudeScale::kShared, "\n1\n"},
                                         {vibdesc::AmplitudeScale::kPerWave, "\n0.12\n"}}) {
        const Doc doc = ParseSvg(
                vibdesc::PlotCompareSvg("a.xml", {before}, "b.xml", {after}, 0, "", scale));
        ASSERT_TRUE(doc);
        const std::vector<const xmlNode*> weak = Find(ById(doc, "v1-slot3"), "g", "chart");
        ASSERT_EQ(weak.size(), 1u);
        EXPECT_TRUE(Contains(Texts(weak[0]), weakTop)) << Texts(weak[0]);
    }
}

// --compare -o DIR/: a picture per vibrator that differs and an index that lists them; a run on
// files that read the same leaves the index alone, the earlier pictures removed.
TEST(Plot, CompareIntoAFolderDrawsTheVibratorsThatDiffer) {
    const TempDir dir;
    const std::string folder = dir / "compared/";
    std::string retuned = ReadFile(kExample);
    // 20 is the length of the text searched for. The new text drops one number, so the wave
    // becomes a sample shorter. If the text were not there, replace would throw and the test would
    // fail.
    retuned.replace(retuned.find("0, 0.58, 0.68, 0.399"), 20, "0, 0.58, 0.399");
    const std::string copy = dir / "retuned.xml";
    { std::ofstream(copy) << retuned; }
    const ToolRun run = RunVibdescApart({"plot", "--compare", kExample, copy, "-o", folder});
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"001-LRA_MAIN.svg", "index.html"}));
    const std::string svg = ReadFile(folder + "001-LRA_MAIN.svg");
    EXPECT_TRUE(ParseSvg(svg));
    EXPECT_TRUE(Contains(svg, "LRA_MAIN")) << svg.substr(0, 300);
    // The vibrator that did not change must not appear in the picture of the one that did.
    EXPECT_FALSE(Contains(svg, "ERM_AUX"));
    const std::string index = ReadFile(folder + "index.html");
    EXPECT_TRUE(Contains(index, "1 of 2 vibrators differs")) << index;
    EXPECT_TRUE(Contains(index, "href=\"001-LRA_MAIN.svg\"")) << index;

    const ToolRun same = RunVibdescApart({"plot", "--compare", kExample, kExample, "-o", folder});
    EXPECT_EQ(same.status, 0) << same.err;
    // The second run finds no difference and draws no picture, but it still has to clear away what
    // the first run's index listed.
    EXPECT_FALSE(Exists(folder + "001-LRA_MAIN.svg"));
    EXPECT_TRUE(Contains(ReadFile(folder + "index.html"), "The two files read the same."));
}

// A vibrator moved to another place is a change, as the library's caller gets its records in
// file order: on its card, in the index of a folder, and under --type; --ignore-order compares
// the vibrators as a set.
TEST(Plot, CompareShowsAMovedVibrator) {
    const TempDir dir;
    const std::string main = "<v TYPE=\"LRA_MAIN\" PLATFORM=\"p\"/>";
    const std::string aux = "<v TYPE=\"LRA_AUX\" PLATFORM=\"p\"/>";
    const TempFile before("<vibrators>" + main + aux + "</vibrators>");
    const TempFile after("<vibrators>" + aux + main + "</vibrators>");
    const auto cards = [](const std::string& svg) {
        std::vector<std::string> found;
        const Doc doc = ParseSvg(svg);
        if (!doc) return found;
        for (const xmlNode* card : Find(xmlDocGetRootElement(doc.get()), "g", "vibrator")) {
            // Joins the card's class with a word that is present only if the card tells of the
            // move, so one comparison checks both.
            found.push_back(Attr(card, "class") + ": " +
                            (Contains(Texts(card), "vibrator moved from 2 to 1") ? "moved" : ""));
        }
        return found;
    };
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> cards;
    } cases[] = {
            {"whole files", {}, {"vibrator same: ", "vibrator changed: moved"}},
            {"one TYPE", {"--type", "LRA_AUX"}, {"vibrator changed: moved"}},
            {"as a set", {"--ignore-order"}, {"vibrator same: ", "vibrator same: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"plot",       "--compare", before.path(),
                                         after.path(), "-o",        "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = RunVibdescApart(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(cards(run.out), c.cards);
    }

    const std::string folder = dir / "moved/";
    const ToolRun run =
            RunVibdescApart({"plot", "--compare", before.path(), after.path(), "-o", folder});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string index = ReadFile(folder + "index.html");
    EXPECT_TRUE(Contains(index,
                         "<a href=\"002-LRA_AUX.svg\">LRA_AUX</a></td><td>moved from 2 to 1"
                         "</td>"))
            << index;
    EXPECT_EQ(cards(ReadFile(folder + "002-LRA_AUX.svg")),
              (std::vector<std::string>{"vibrator changed: moved"}));
}

// Each change is drawn on its own vibrator's card, also where a TYPE is spelt like the label of
// another TYPE's second vibrator ("A#2").
TEST(PlotCompareSvg, ChangesStayWithTheirOwnVibrator) {
    KelVibratorDesc first = OneWave({0, 1});
    first.mType = "A";
    // Two vibrators share the TYPE A, so the second needs a label such as A#2, which is exactly
    // the third one's TYPE. Matching changes to cards by label would mark the wrong card.
    KelVibratorDesc second = first;
    KelVibratorDesc spelt = first;
    spelt.mType = "A#2";
    KelVibratorDesc retuned = second;
    // The only difference between the two lists, from the default 0 to 2, on the second vibrator.
    retuned.mDescVer = 2;
    const Doc doc = ParseSvg(vibdesc::PlotCompareSvg("old.xml", {first, second, spelt}, "new.xml",
                                                     {first, retuned, spelt}, 0, ""));
    ASSERT_TRUE(doc);
    std::vector<std::string> cards;
    for (const xmlNode* card : Find(xmlDocGetRootElement(doc.get()), "g", "vibrator")) {
        cards.push_back(Attr(card, "class"));
    }
    EXPECT_EQ(cards,
              (std::vector<std::string>{"vibrator same", "vibrator changed", "vibrator same"}));
    EXPECT_TRUE(Contains(Texts(ById(doc, "v2")), "descVer 0 \xE2\x86\x92 2"))
            << Texts(ById(doc, "v2"));
}

// Two device files whose single compared picture would be too tall: refused as one picture, and
// into a folder a picture per vibrator that differs (added and removed ones too) and an index
// linking them; none for identical files; the earlier run's pictures removed, and nothing else.
TEST(Plot, CompareOfALargeDeviceIntoAFolder) {
    const TempDir dir;
    const TempFile before(ManyWaves(60, 6));
    // V7 differs in the third wave of its Fs48 slot, as waves count from 0 here.
    std::string afterText = ManyWaves(60, 6, 7, 2);
    // V60 removed, V61 added.
    afterText.replace(afterText.find("TYPE=\"V60\""), 10, "TYPE=\"V61\"");
    const TempFile after(afterText);
    const std::string folder = dir / "cmp/";

    // The same file on both sides: the refusal depends on the height of the whole picture and not
    // on whether anything differs.
    const ToolRun one = RunVibdescApart(
            {"plot", "--compare", before.path(), before.path(), "-o", dir / "one.svg"});
    EXPECT_EQ(one.status, 1);
    EXPECT_TRUE(Contains(one.err, "'-o DIR/'")) << one.err;
    EXPECT_FALSE(Exists(dir / "one.svg"));

    const auto names = [&folder] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    };
    const ToolRun run =
            RunVibdescApart({"plot", "--compare", before.path(), after.path(), "-o", folder});
    ASSERT_EQ(run.status, 0) << run.err;
    // The numbers run over the vibrators of both files together, 61 in all: the removed one keeps
    // 60 and the added one follows as 61.
    EXPECT_EQ(names(),
              (std::set<std::string>{"007-V7.svg", "060-V60.svg", "061-V61.svg", "index.html"}));
    const struct {
        const char* picture;
        const char* card;
        const char* says;
    } pictures[] = {{"007-V7.svg", "vibrator changed", "vibrator 7 of 61"},
                    {"060-V60.svg", "vibrator removed", "vibrator 60 of 61"},
                    {"061-V61.svg", "vibrator added", "vibrator 61 of 61"}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.picture);
        const Doc doc = ParseSvg(ReadFile(folder + p.picture));
        ASSERT_TRUE(doc);
        const std::vector<const xmlNode*> cards =
                Find(xmlDocGetRootElement(doc.get()), "g", "vibrator");
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(Attr(cards[0], "class"), p.card);
        EXPECT_TRUE(Contains(Texts(cards[0]), p.says)) << Texts(cards[0]);
    }
    const std::string html = ReadFile(folder + "index.html");
    EXPECT_TRUE(Contains(html, "3 of 61 vibrators differ,")) << html;
    EXPECT_TRUE(Contains(html, "<a href=\"007-V7.svg\">V7</a></td><td>1 change</td>")) << html;

    // Again with identical files: only the index, saying so; someone else's file stays.
    { std::ofstream(folder + "notes.txt") << "mine"; }
    const ToolRun same =
            RunVibdescApart({"plot", "--compare", before.path(), before.path(), "-o", folder});
    ASSERT_EQ(same.status, 0) << same.err;
    // The three pictures of the run before are removed while notes.txt, which no index listed,
    // stays.
    EXPECT_EQ(names(), (std::set<std::string>{"index.html", "notes.txt"}));
    EXPECT_TRUE(Contains(ReadFile(folder + "index.html"), "The two files read the same."));

    // Someone else's index.html is refused and left as it was.
    const std::string other = dir / "other/";
    std::filesystem::create_directories(other);
    { std::ofstream(other + "index.html") << "<p>mine</p>"; }
    const ToolRun refused =
            RunVibdescApart({"plot", "--compare", before.path(), after.path(), "-o", other});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "index.html exists and is not a picture that vibdesc wrote"))
            << refused.err;
    EXPECT_EQ(ReadFile(other + "index.html"), "<p>mine</p>");
    // The foreign index has to be noticed before the first picture is written, so the folder stays
    // as it was.
    EXPECT_FALSE(Exists(other + "007-V7.svg"));
}

}  // namespace
}  // namespace vibdesc_test
