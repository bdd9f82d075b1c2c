// vibdesc fmt's promise and idempotence over mutations of real description files: bytes deleted
// and inserted, lines swapped, other line ends, a byte order mark, comments, processing
// instructions, references and other spellings of numbers, drawn from a fixed seed, so that a
// failure here is the same on every run and every machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmt_check.h"

namespace vibdesc {
namespace {

// A small generator of our own: the standard distributions differ between libraries.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::size_t Below(std::size_t bound) {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return bound == 0 ? 0 : static_cast<std::size_t>((state_ >> 33) % bound);
    }

  private:
    std::uint64_t state_;
};

// What a mutation puts into a file.
const char* const kInsertions[] = {
        // Line ends and blanks, around CRs above all, at which the parser splits text.
        " ", "\t", "\r", "\n", "\r\n", " \r\n", "\t\r", " \r", "\r\r", "\r\n\r\n", "\n \r\n ",
        "  \r\n  \r\n", "\t\r\n\t",
        // Markup that may stand among elements, and text that looks like it.
        "<!-- c -->", "<!--\r\n-->", "<?pi <?>", "<?pi?>", "<?pi <?pi ?>", "<?pi x\r\n?>",
        "<![CDATA[1]]>", "<![CDATA[<?pi ]]>", "]]>", "]", "<x/>", "<x> </x>", "<x>1</x>", "</w>",
        "<w>1,2</w>", "<Fs48><w>1</w></Fs48>", "<LRA><F0>1</F0></LRA>", "<v TYPE=\"Q\"/>",
        "<!DOCTYPE vibrators>", " xml:space=\"preserve\"", " xml:space=\"default\"",
        " LENGTH=\"3\"", " TYPE=\"Z\"", "\xC3\xA9", "\xC2\xA0",
        // References, and separators and numbers in other spellings.
        "&#44;", "&#x31;", "&amp;", "&#13;", "&#xD;", "&#10;", "&#32;", "&e;", ",", ";", ", ",
        "1e3", "0x1p3", "+.5", "-0", "1.", "nan"};

// Other spellings of one number, put in place of a number of the file.
const char* const kNumbers[] = {"1e2", "100.0", "+100", "0x64", "1E+2", ".5", "-0", "007"};

std::string InsertAt(const std::string& text, std::size_t at, const std::string& what) {
    return text.substr(0, at) + what + text.substr(at);
}

// Where a mutation strikes: any byte, or more often where text meets markup or numbers meet,
// where the layout decides most.
std::size_t Place(const std::string& text, Random& random) {
    const std::size_t at = random.Below(text.size() + 1);
    const char* const marks[] = {">", "<", ","};
    const std::size_t kind = random.Below(4);
    if (kind == 3) return at;
    const std::size_t found = text.find(marks[kind], at);
    if (found == std::string::npos) return at;
    return kind == 0 || kind == 2 ? found + 1 : found;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The mutated text; `said` is told what was done, to find the mutant again.
std::string Mutate(std::string text, Random& random, std::string& said) {
    const std::size_t at = Place(text, random);
    const std::string where = " at byte " + std::to_string(at) + "; ";
    switch (random.Below(9)) {
        case 0: {  // bytes deleted
            const std::size_t count = 1 + random.Below(8);
            said += "deleted \"" + Escaped(text.substr(at, count)) + "\"" + where;
            return text.erase(at, count);
        }
        case 1:
        case 2: {  // bytes inserted
            const std::string what = kInsertions[random.Below(std::size(kInsertions))];
            said += "inserted \"" + Escaped(what) + "\"" + where;
            return InsertAt(text, at, what);
        }
        case 3: {  // two lines swapped
            std::vector<std::string> lines;
            std::size_t start = 0;
            for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos;
                 start = nl + 1) {
                lines.push_back(text.substr(start, nl + 1 - start));
            }
            lines.push_back(text.substr(start));
            const std::size_t a = random.Below(lines.size());
            const std::size_t b = random.Below(lines.size());
            said += "swapped lines " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                    "; ";
            std::swap(lines[a], lines[b]);
            std::string out;
            for (const std::string& line : lines) out += line;
            return out;
        }
        case 4: {  // every line end another
            const char* const ends[] = {"\r\n", "\r", " \r\n", "\n\n"};
            const std::string end = ends[random.Below(std::size(ends))];
            said += "every line end \"" + Escaped(end) + "\"; ";
            std::string out;
            for (const char c : text) out += c == '\n' ? end : std::string(1, c);
            return out;
        }
        case 5:  // a byte order mark
            said += "a byte order mark; ";
            return "\xEF\xBB\xBF" + text;
        case 6: {  // an entity the inserted references name, declared
            const std::size_t root = text.find("<vibrators");
            if (root == std::string::npos) return text;
            said += "an entity declared; ";
            return InsertAt(text, root, "<!DOCTYPE vibrators [<!ENTITY e \"2, 3\">]>\n");
        }
        default: {  // a number spelt otherwise
            const std::size_t digit = text.find_first_of("0123456789", at);
            if (digit == std::string::npos) return text;
            const std::size_t end = text.find_first_not_of("0123456789.", digit);
            const std::string number = kNumbers[random.Below(std::size(kNumbers))];
            said += "number at byte " + std::to_string(digit) + " spelt " + number + "; ";
            return text.replace(digit, end == std::string::npos ? end : end - digit, number);
        }
    }
}

TEST(FmtPromise, HoldsForMutationsOfRealFiles) {
    const char* sources[] = {"examples/vibrators.xml",
                             "examples/mistakes.xml",
                             "fuzz/seeds/fmt_file/kept_as_written.xml",
                             "tests/data/every_section.xml",
                             "tests/data/entities_and_sections.xml",
                             "fuzz/seeds/description_file/namespaces.xml",
                             "fuzz/seeds/description_file/numbers.xml",
                             "fuzz/seeds/description_file/slots.xml",
                             "tools/vibdesc/lsp/tests/data/typing.xml"};
    constexpr int kMutants = 2000;  // of each file
    Random random(20240611);
    std::size_t failures = 0;
    std::size_t laidOut = 0;
    for (const char* source : sources) {
        std::ifstream in(std::filesystem::path(VIBDESC_SOURCE_DIR) / source, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        ASSERT_FALSE(original.empty()) << source;
        for (int i = 0; i < kMutants; ++i) {
            std::string mutant = original;
            std::string said;
            for (std::size_t n = 1 + random.Below(3); n > 0; --n) {
                mutant = Mutate(mutant, random, said);
            }
            bool formatted = false;
            const std::string failure =
                    kel_fuzz::CheckFormatFile(reinterpret_cast<const uint8_t*>(mutant.data()),
                                              mutant.size(), &formatted, true);
            laidOut += formatted ? 1 : 0;
            if (!failure.empty() && ++failures <= 10) {
                ADD_FAILURE() << source << ", mutant " << i << " (" << said << "): " << failure;
            }
        }
    }
    EXPECT_EQ(failures, 0u);
    // Many mutants stay files that fmt lays out, so the layout itself is what is tried.
    EXPECT_GE(laidOut, std::size(sources) * kMutants / 4);
}

}  // namespace
}  // namespace vibdesc
