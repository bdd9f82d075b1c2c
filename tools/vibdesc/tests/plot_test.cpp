// vibdesc plot: its picture read back as XML, checked for what it must show, and rendered by a
// real SVG renderer.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"
#include "plot_svg.h"
#include "run_tool.h"

namespace vibdesc_test {
namespace {

constexpr char kExample[] = "examples/vibrators.xml";
// The macro has to be a string literal, since the compiler joins it with the text after it.
const std::string kSlots = VIBDESC_TEST_DATA_DIR "/plot/slots.xml";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// libxml2 allocates the document, so it must be released with xmlFreeDoc and not with delete. The
// node pointers that Find and ById return belong to this document, so a Doc has to outlive them.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// The SVG parsed strictly: a text that is not well-formed XML fails the test and gives null.
Doc ParseSvg(const std::string& svg) {
    // A context of its own, rather than a plain xmlReadMemory, gives access to the wellFormed flag
    // and to the last error for the failure message.
    xmlParserCtxt* context = xmlNewParserCtxt();
    Doc doc(xmlCtxtReadMemory(context, svg.data(), static_cast<int>(svg.size()), "plot.svg",
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const bool wellFormed = context->wellFormed != 0;
    // This text belongs to the context, so it has to be used before the context is freed below.
    const char* message = context->lastError.message;
    // ASSERT cannot be used in a function that returns a value. The check therefore only records
    // the failure, and callers stop on the null they get. The picture is cut to 2000 characters to
    // keep the message readable.
    EXPECT_TRUE(doc != nullptr && wellFormed)
            << "not well-formed: " << (message != nullptr ? message : "?") << "\n"
            << svg.substr(0, 2000);
    xmlFreeParserCtxt(context);
    if (!wellFormed) doc.reset();
    return doc;
}

// xmlGetProp returns a copy that the caller must free. A missing attribute gives an empty text, so
// it cannot be told apart from an empty one.
std::string Attr(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// A missing attribute, or one that does not start with a number, reads as 0, and whatever follows
// the number is ignored.
double NumAttr(const xmlNode* node, const char* name) {
    return std::strtod(Attr(node, name).c_str(), nullptr);
}

// The text of all nested elements is joined and entities are already resolved: "A&amp;B" in the
// file is "A&B" here. Expected texts are therefore written unescaped.
std::string Content(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The attribute is compared word by word, so "chart mismatch" has both classes, while "charts"
// would not count as "chart".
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
    // An element is added before its children are visited, which gives document order. The search
    // also goes on below a match, so nested matches are found, but the starting node itself is
    // never tested. The name is compared without a namespace prefix.
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (std::string(reinterpret_cast<const char*>(child->name)) == name &&
            (cls.empty() || HasClass(child, cls))) {
            found.push_back(child);
        }
        Collect(child, name, cls, found);
    }
}

std::vector<const xmlNode*> Find(const xmlNode* node, const char* name,
                                 const std::string& cls = "") {
    std::vector<const xmlNode*> found;
    Collect(node, name, cls, found);
    return found;
}

// Only g elements below the root are looked at. An unknown id gives null, which Find must not be
// handed, as Collect reads node->children at once.
const xmlNode* ById(const Doc& doc, const std::string& id) {
    for (const xmlNode* g : Find(xmlDocGetRootElement(doc.get()), "g")) {
        if (Attr(g, "id") == id) return g;
    }
    return nullptr;
}

// Every text below `node`, each on a line of its own.
std::string Texts(const xmlNode* node) {
    // The newline at the front lets a test search for "\nSECOND\n" and match a whole line even
    // when it is the first one.
    std::string all = "\n";
    for (const xmlNode* text : Find(node, "text")) all += Content(text) + "\n";
    return all;
}

struct Point {
    double x;
    double y;
};

// The points of a path made of absolute M and L commands.
std::vector<Point> PathPoints(const std::string& d) {
    // The letters become spaces and the rest is read as pairs: "M1 2L3 4" gives (1, 2) and (3, 4).
    // Reading stops at the first thing that is no number, so a comma or another command letter
    // would silently end the list.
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

// Each chart must hold exactly one rect of class "frame". SVG counts y downwards, so top is the
// smaller number. Without a frame the result is all zeros, and the callers' range checks then fail
// too.
Frame FrameOf(const xmlNode* chart) {
    const std::vector<const xmlNode*> frames = Find(chart, "rect", "frame");
    EXPECT_EQ(frames.size(), 1u);
    if (frames.empty()) return {};
    const xmlNode* f = frames[0];
    return {NumAttr(f, "x"), NumAttr(f, "y"), NumAttr(f, "x") + NumAttr(f, "width"),
            NumAttr(f, "y") + NumAttr(f, "height")};
}

// The points come as all paths first and then all dots, so they are not sorted by x. The callers
// only look at extremes, ranges and counts.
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

// One vibrator with one wave in slot 0, whose declared length and WAVE_NUM both agree with the
// data. PlotSvg draws it as the chart that the tests find under "v1-slot0".
KelVibratorDesc OneWave(std::vector<float> wave) {
    KelVibratorDesc desc;
    desc.mType = "T";
    // The size has to be taken before the next statement moves the vector away.
    desc.mAWaveDesc.mWaveLengths[0].push_back(static_cast<float>(wave.size()));
    desc.mAWaveDesc.mWaveParas[0].push_back(std::move(wave));
    desc.mAWaveDesc.mWaveNum = 1;
    return desc;
}

// A directory that exists for the lifetime of the object, removed with what is in it.
class TempDir {
  public:
    TempDir() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp fills in the X's in place, so the string is copied to path_ only after it has
        // succeeded. On failure path_ stays empty, which the destructor takes as nothing to
        // remove.
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vibdesc-plot-XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "cannot create a temporary directory";
    }
    ~TempDir() {
        // With an error_code remove_all reports failure instead of throwing, since an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the directory when the first of the two objects goes, while the other is
    // still in use.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

TEST(Plot, OneChartPerWaveInEachSlot) {
    const ToolRun run = RunVibdesc({"plot", kSlots, "-o", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Doc doc = ParseSvg(run.out);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Find(xmlDocGetRootElement(doc.get()), "g", "vibrator").size(), 2u);

    // Ids count vibrators from 1 and slots from 0. The rows of v2 have no waves and still no
    // mismatch, so an empty slot alone is not reported as one. The rows of v1 are measured against
    // a WAVE_NUM of 2: slot 0 with two charts fits, while slots with 0, 1 or 3 do not.
    const struct {
        const char* id;
        size_t charts;
        bool mismatch;  // the wave count differs from WAVE_NUM
    } slots[] = {
            {"v1-slot0", 2, false}, {"v1-slot1", 0, true},  {"v1-slot2", 1, true},
            {"v1-slot3", 3, true},  {"v2-slot0", 0, false}, {"v2-slot3", 0, false},
    };
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot.id);
        const xmlNode* row = ById(doc, slot.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Find(row, "g", "chart").size(), slot.charts);
        EXPECT_EQ(HasClass(row, "mismatch"), slot.mismatch);
        // The comparison works both ways: the note must be there in a slot without charts and must
        // be missing in one with charts. The same holds for the WAVE_NUM text below.
        EXPECT_EQ(Contains(Texts(row), "empty slot: no waves"), slot.charts == 0);
        EXPECT_EQ(Contains(Texts(row), "WAVE_NUM is 2"), slot.mismatch);
    }
    // Each chart names its wave's number count and LENGTH.
    const std::vector<const xmlNode*> charts = Find(ById(doc, "v1-slot0"), "g", "chart");
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_TRUE(Contains(Texts(charts[0]), "2 numbers")) << Texts(charts[0]);
    EXPECT_TRUE(Contains(Texts(charts[0]), "LENGTH 2")) << Texts(charts[0]);
    // The second wave has three numbers but declares a LENGTH of 7. Both are shown as they stand,
    // so a reader can see that they disagree.
    EXPECT_TRUE(Contains(Texts(charts[1]), "3 numbers")) << Texts(charts[1]);
    EXPECT_TRUE(Contains(Texts(charts[1]), "LENGTH 7")) << Texts(charts[1]);
    EXPECT_TRUE(Contains(Texts(ById(doc, "v1")), "A&B <1> \"x\"\n"));
}

TEST(PlotSvg, TextOfAnyBytesKeepsTheDocumentWellFormed) {
    // Each byte that cannot be shown becomes one U+FFFD (EF BF BD), so a character cut off after
    // two bytes gives two of them. U+0001 and U+FFFF are properly encoded but not allowed in XML
    // 1.0, so they are replaced as well. Some literals are split because the next letter, such as
    // b or e, would be read as part of the hex escape.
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
        KelVibratorDesc desc = OneWave({1});
        desc.mType = c.text;
        desc.mLraParas[c.text] = 1;
        // The same text goes in as file name, as TYPE, as a key of mLraParas and as the last
        // argument, so one missed escape in any of these that reaches the picture breaks the
        // parse.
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
    constexpr size_t kSamples = 600000;
    constexpr size_t kSpikeAt = 123457;
    std::vector<float> wave(kSamples);
    for (size_t i = 0; i < kSamples; ++i) {
        wave[i] = 0.01f * static_cast<float>(std::sin(static_cast<double>(i) * 0.001));
    }
    wave[kSpikeAt] = 1;
    wave[kSamples - 1] = -0.5f;
    const std::string svg = vibdesc::PlotSvg("long.xml", {OneWave(wave)}, "");
    // The limit allows far less than one byte per sample, so it can only hold if the samples are
    // reduced before they are drawn.
    EXPECT_LT(svg.size(), 30000u);
    const Doc doc = ParseSvg(svg);
    ASSERT_TRUE(doc);
    const std::vector<const xmlNode*> charts = Find(ById(doc, "v1-slot0"), "g", "chart");
    ASSERT_EQ(charts.size(), 1u);
    const Frame frame = FrameOf(charts[0]);
    const std::vector<Point> points = TracePoints(charts[0]);

    // Points are grouped by their exact x. This works because the points of one column are printed
    // with the same x and so parse to the same double.
    std::map<double, int> perColumn;
    // at() throws when there are no points, which the test framework reports as a failure.
    // Indexing with [0] would be undefined then.
    const Point* highest = &points.at(0);
    const Point* lowest = &points.at(0);
    for (const Point& p : points) {
        ++perColumn[p.x];
        // A smaller y is higher up in the picture, so the highest point is the one with the least
        // y.
        if (p.y < highest->y) highest = &p;
        if (p.y > lowest->y) lowest = &p;
        EXPECT_GE(p.x, frame.left);
        EXPECT_LE(p.x, frame.right);
    }
    EXPECT_LE(static_cast<double>(perColumn.size()), frame.right - frame.left);
    // Two points are enough for the least and the greatest value of a column, and more would let
    // the picture grow with the wave.
    for (const auto& [x, count] : perColumn) EXPECT_LE(count, 2) << "at x " << x;

    // The spike is the top of the range, the last sample its bottom, each at its own column.
    const double width = frame.right - frame.left;
    EXPECT_NEAR(highest->y, frame.top, 0.05);
    // Evaluated from the left, this stays in double: width * 123457 / 600000 is about 0.206 of the
    // width. Written as width * (kSpikeAt / kSamples) it would be an integer division and give 0.
    EXPECT_NEAR(highest->x, frame.left + width * kSpikeAt / kSamples, 1.0);
    EXPECT_NEAR(lowest->y, frame.bottom, 0.05);
    EXPECT_NEAR(lowest->x, frame.right, 1.0);
    const std::string labels = Texts(charts[0]);
    // The newlines demand a label that is exactly "1", as a bare "1" could be found inside other
    // numbers.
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
    const struct {
        const char* name;
        std::vector<float> wave;
        // Markers are counted per pixel column, but the note counts samples. In "long", samples 10
        // and 11 therefore give one posinf marker and the note "2 +inf". A kind that does not
        // occur is left out of the note, as -inf is in the last case.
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
                // Each marker starts with one absolute M, so the number of M's over all paths of
                // this class is the number of markers.
                for (const char ch : d) count += ch == 'M';
                // PathPoints understands only M and L, so the path is cut before its first
                // relative l. Without an l, find returns npos and the whole path is read.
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
        // An infinite value that got into the scale or the line would show up here as a point
        // outside the frame.
        for (const Point& p : TracePoints(charts[0])) {
            EXPECT_GE(p.y, frame.top);
            EXPECT_LE(p.y, frame.bottom);
        }
        EXPECT_TRUE(Contains(Texts(charts[0]), c.note)) << Texts(charts[0]);
    }
}

TEST(Plot, TypeSelectsTheVibratorsDrawn) {
    const ToolRun run = RunVibdesc({"plot", kSlots, "--type", "SECOND", "-o", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Doc doc = ParseSvg(run.out);
    ASSERT_TRUE(doc);
    const std::vector<const xmlNode*> cards =
            Find(xmlDocGetRootElement(doc.get()), "g", "vibrator");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(Contains(Texts(cards[0]), "\nSECOND\n"));
    // This looks at the raw file, where the ampersand is still escaped, unlike the texts read
    // through Texts.
    EXPECT_FALSE(Contains(run.out, "A&amp;B"));

    const TempDir dir;
    // A type that matches nothing must be reported with the types there are, and must not leave a
    // picture behind.
    const ToolRun missing = RunVibdesc({"plot", kSlots, "--type", "NOPE", "-o", dir / "out.svg"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Contains(missing.err,
                         "no vibrator has TYPE \"NOPE\" (its types: A&B <1> \"x\", "
                         "SECOND)"))
            << missing.err;
    EXPECT_FALSE(Exists(dir / "out.svg"));
}

TEST(Plot, ExitStatusesAndWhereThePictureGoes) {
    const TempDir dir;
    const TempFile malformed("<vibrators><v TYPE=\"T\"></vibrators>");
    // Reading keeps the first element, stops at the second, which has no TYPE, and never gets to
    // U. The picture of what was read is still written, although the status is 1.
    const TempFile stopped(
            "<vibrators><v TYPE=\"KEPT\" PLATFORM=\"p\"/><v PLATFORM=\"p\"/><v TYPE=\"U\"/>"
            "</vibrators>");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        // An empty text is contained in every string, so a row with "" here checks nothing about
        // stderr. This is how "two files" tests only the status and the empty stdout.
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
            {"missing file",
             {"plot", "no/such.xml"},
             1,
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
             1,
             "cannot write",
             "",
             ""},
            {"no file", {"plot"}, 2, "FILE is required", "", ""},
            {"two files", {"plot", kSlots, kExample}, 2, "", "", ""},
            {"unknown option", {"plot", "--colour", kSlots}, 2, "--colour", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunVibdesc(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
        EXPECT_EQ(run.out, "");
        // An empty output means that no picture is expected from this row, so there is none to
        // open.
        if (!c.output.empty()) {
            const std::string svg = ReadFile(c.output);
            EXPECT_TRUE(ParseSvg(svg));
            EXPECT_TRUE(Contains(svg, c.shows));
        }
    }
    // Unlike the stopped file, one that is not well-formed gives no picture at all, not even an
    // empty one.
    EXPECT_FALSE(Exists(dir / "b.svg"));
    const std::string stoppedSvg = ReadFile(dir / "c.svg");
    EXPECT_TRUE(Contains(stoppedSvg, "reading stopped at a vibrator element without"));
    // The angle brackets limit the search to an element whose whole content is U, since a single
    // letter may occur anywhere in the SVG.
    EXPECT_FALSE(Contains(stoppedSvg, ">U<"));

    // Without -o the picture goes beside the file, under its name with .svg.
    const std::string copy = dir / "desc.v2.xml";
    // The input is copied first because the picture is written next to it, and the test data
    // directory must not collect output. The second dot in the name checks that only the last
    // extension is replaced: desc.v2.xml becomes desc.v2.svg.
    std::filesystem::copy_file(kSlots, copy);
    const ToolRun beside = RunVibdesc({"plot", copy});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, "");
    EXPECT_TRUE(ParseSvg(ReadFile(dir / "desc.v2.svg")));

    const ToolRun help = RunVibdesc({"plot", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Contains(help.out, "--type")) << help.out;

    // "-" reads standard input, and its picture goes to stdout unless -o says otherwise.
    const ToolRun piped = RunVibdesc({"plot", "-"}, "", kSlots);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(ParseSvg(piped.out));
    // Standard input has no file name, so "<stdin>" stands in the picture, with its brackets
    // escaped in the raw text.
    EXPECT_TRUE(Contains(piped.out, "&lt;stdin&gt;")) << piped.out.substr(0, 400);
    // Stopping early works the same through standard input: status 1, a message that names
    // <stdin>, and a picture with the part that was read.
    const ToolRun pipedStopped = RunVibdesc({"plot", "-", "-o", dir / "e.svg"}, "", stopped.path());
    EXPECT_EQ(pipedStopped.status, 1);
    EXPECT_TRUE(Contains(pipedStopped.err, "vibdesc plot: <stdin>: reading stopped"))
            << pipedStopped.err;
    EXPECT_TRUE(Contains(ReadFile(dir / "e.svg"), "KEPT"));
}

// Pixels of a PNG file as RGBA, or nothing when it cannot be read.
std::vector<unsigned char> ReadPng(const std::string& path, unsigned& width, unsigned& height) {
    png_image image{};
    // libpng's simplified interface requires a zeroed structure with the version set before the
    // first call.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
    // The format is set after the header has been read and before the buffer is sized, because
    // PNG_IMAGE_SIZE depends on it: RGBA takes 4 bytes a pixel, so 1000 by 500 pixels need
    // 2,000,000 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
    // The sizes are handed out only on success, so after an empty result the caller's values are
    // unchanged.
    width = image.width;
    height = image.height;
    return pixels;
}

// The picture of the example as an SVG renderer draws it: not blank, and with the waves' colour.
TEST(Plot, ExampleRendersToAPicture) {
    const TempDir dir;
    const ToolRun run = RunVibdesc({"plot", kExample, "-o", dir / "example.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The / of TempDir binds tighter than +, so each path is complete before the quotes are joined
    // around it.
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
    // Four bytes make a pixel, and i + 3 < size keeps the last one whole. Alpha is not looked at.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        if (r < 255 || g < 255 || b < 255) ++inked;
        // The limits take in a range of blues, as edges are smoothed by the renderer: (30, 100,
        // 200) counts, while a grey such as (200, 200, 200) fails on red.
        if (b > 150 && r < 80 && g < 150) ++wave;  // the traces' blue
    }
    // The cast comes before the multiplication, so the product is formed in size_t and not in
    // unsigned.
    const size_t all = static_cast<size_t>(width) * height;
    EXPECT_GT(inked, all / 10) << inked << " of " << all << " pixels not white";
    EXPECT_GT(wave, 1000u) << wave << " pixels of wave";
}

}  // namespace
}  // namespace vibdesc_test
