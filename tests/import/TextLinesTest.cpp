/*
 * Checks that SplitTextLines turns raw bytes into lines and that TextLines keeps strings it is
 * given unchanged. A table of SplitCase rows drives one parameterised test that compares the
 * result both as a whole and view by view. Two plain tests check that split lines point into one
 * shared buffer, and that the constructor from strings does not split again.
 */
#include "import/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// title names the generated test through the lambda that ends the instantiation; bytes is the raw
// input, and lines are the lines expected, in order.
struct SplitCase {
    const char* title;
    std::string bytes;
    std::vector<std::string> lines;
};

class TextLinesSplit : public ::testing::TestWithParam<SplitCase> {};

// Every break, at the ends and in a row, with the NUL that ends the text.
TEST_P(TextLinesSplit, GivesTheLinesBetweenTheBreaks) {
    const SplitCase& c = GetParam();
    const TextLines lines = SplitTextLines(c.bytes);
    EXPECT_EQ(lines, c.lines);
    // The size is asserted before the loop so that c.lines[k++] cannot read past its end when the
    // split gives more lines than expected.
    ASSERT_EQ(lines.size(), c.lines.size());
    std::size_t k = 0;
    for (const std::string_view line : lines) {
        EXPECT_EQ(line, c.lines[k++]);
    }
}

// A break ends a line rather than separating two: "\n" gives one empty line, and "\r\r\n\n\r"
// gives four because CR, CRLF, LF and CR each end one. A NUL ends the text even between a CR and
// its LF. Byte-order marks are dropped, and UTF-16 input of either byte order comes back as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLinesSplit,
    ::testing::Values(SplitCase{"empty", "", {}}, SplitCase{"oneBreak", "\n", {""}},
                      SplitCase{"noFinalBreak", "a\nb", {"a", "b"}},
                      SplitCase{"everyBreak", "a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
                      SplitCase{"breaksInARow", "\r\r\n\n\r", {"", "", "", ""}},
                      SplitCase{"crLfSplitByNul", std::string("a\r\0\nb", 5), {"a"}},
                      SplitCase{"nulInsideALine", std::string("ab\0c\nd", 6), {"ab"}},
                      SplitCase{"utf8Mark",
                                "\xEF\xBB\xBF"
                                "x\r\ny",
                                {"x", "y"}},
                      SplitCase{"utf16LittleEndian",
                                std::string("\xFF\xFE"
                                            "a\0\r\0\n\0\xE9\0",
                                            10),
                                {"a", "\xC3\xA9"}},
                      SplitCase{
                          "utf16BigEndian", std::string("\xFE\xFF\0a\0\n\0b", 8), {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.title); });

// The lines of a file are views into its one text, not copies.
TEST(TextLines, LinesAreViewsIntoOneText) {
    // "first\r\n" and "second\n" are 7 bytes each, so lines cut from one buffer each start 7 bytes
    // after the one before, while copies would sit elsewhere.
    const TextLines lines = SplitTextLines("first\r\nsecond\nthird");
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[1].data(), lines[0].data() + 7);
    EXPECT_EQ(lines[2].data(), lines[1].data() + 7);
    EXPECT_EQ(lines.front(), "first");
    EXPECT_EQ(lines.back(), "third");
}

// Lines given as strings stay exactly those lines, whatever breaks they hold.
TEST(TextLines, KeepsGivenLinesExactly) {
    // These strings hold CR and LF and include empty strings, so the constructor must keep each
    // one whole as a line instead of splitting it again.
    const std::vector<std::string> given = {"a\r", "", "\rb", "c\r\n", "\n", ""};
    const TextLines lines(given);
    ASSERT_EQ(lines.size(), given.size());
    for (std::size_t k = 0; k < given.size(); ++k) {
        EXPECT_EQ(lines[k], given[k]) << k;
    }
    EXPECT_TRUE(TextLines(std::vector<std::string>{}).empty());
}

} // namespace
