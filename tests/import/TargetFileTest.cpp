/*
 * Tests reading of target spectra. ParseTargetLines turns period and PSA rows into a
 * TabulatedTarget, and ReadTargetFile adds the file name to the table and to its messages.
 * ReadTargetArgument takes either a code shape or a file path. ReadTargetTexts reads dialog fields
 * into a TargetChoice, or into a TargetFailure that names the field to focus, and
 * TargetChoiceTexts turns a choice back into texts that must read back the same. Each result is a
 * std::variant whose other alternative is a message string or the failure.
 */
#include "import/TargetFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TargetFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As in the period tests, the process id keeps parallel test processes in separate
        // folders.
        folder_ = fs::temp_directory_path() / ("vorsen-target-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path folder_;
};

TEST(TargetLines, ReadEveryLayout) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    // Every layout must give the same table. Separators may be blanks, tabs, commas or semicolons,
    // '#' comment lines (even after blanks) and empty lines are skipped, a non-numeric first line
    // is a header, and exponents are read.
    const Case cases[] = {
        {"Blanks", {"0.1 0.5", "1 1.2", "4 0.3"}},
        {"TabsCommasSemicolons", {"0.1\t0.5", "1,1.2", "4 ; 0.3"}},
        {"HeaderCommentsAndBlankLines",
         {"# design spectrum", "Period(s), PSA(g)", "", "0.1, 0.5", "  # note", "1, 1.2", "4, 0.3",
          ""}},
        {"Exponents", {"1E-1 5e-1", "1 1.2", "4 3E-1"}},
    };
    for (const Case& c : cases) {
        const auto read = ParseTargetLines(TextLines(c.lines));
        ASSERT_TRUE(std::holds_alternative<TabulatedTarget>(read))
            << c.name << ": " << std::get<std::string>(read);
        const auto& table = std::get<TabulatedTarget>(read);
        EXPECT_EQ(table.Periods, (std::vector<double>{0.1, 1, 4})) << c.name;
        EXPECT_EQ(table.Psa, (std::vector<double>{0.5, 1.2, 0.3})) << c.name;
    }
}

TEST(TargetLines, RefuseWithTheLineAndItsText) {
    struct Case {
        std::vector<std::string> lines;
        const char* message;
    };
    // Every data row must hold exactly two numbers, and both the period and the PSA must be above
    // zero. Periods must rise strictly, with repeats found by value, since "0.10" equals 0.1. The
    // two-row minimum counts data rows only, so a header with one row is refused, as is an empty
    // list.
    const Case cases[] = {
        {{"T PSA", "0.1 0.5", "1 x"},
         "line 3: \"1 x\" is not a row of two numbers (period in s, PSA in g)!"},
        {{"0.1 0.5", "1 1.2 3"},
         "line 2: \"1 1.2 3\" is not a row of two numbers (period in s, PSA in g)!"},
        {{"0.1 0.5", "1"}, "line 2: \"1\" is not a row of two numbers (period in s, PSA in g)!"},
        // Only the first row may be a header.
        {{"T PSA", "0.1 0.5", "T PSA"},
         "line 3: \"T PSA\" is not a row of two numbers (period in s, PSA in g)!"},
        {{"0 0.5", "1 1.2"}, "line 1: \"0 0.5\" has a period not greater than zero!"},
        {{"0.1 0.5", "1 -1.2"}, "line 2: \"1 -1.2\" has a PSA not greater than zero!"},
        {{"0.1 0.5", "1 0"}, "line 2: \"1 0\" has a PSA not greater than zero!"},
        {{"0.1 0.5", "0.10 0.6"}, "line 2: \"0.10 0.6\" lists period \"0.10\" a second time!"},
        {{"0.1 0.5", "1 1.2", "0.5 1"},
         "line 3: \"0.5 1\" has a period shorter than the row before it: periods must be "
         "ascending!"},
        {{"T PSA", "0.1 0.5"},
         "a target spectrum needs at least two rows (period in s, PSA in g)!"},
        {{}, "a target spectrum needs at least two rows (period in s, PSA in g)!"},
        // Out of range or with a unit: a faulty row, not a header.
        {{"1e999 0.5", "2 1"},
         "line 1: \"1e999 0.5\" is not a row of two numbers (period in s, PSA in g)!"},
        {{"0.1s 0.5", "2 1"},
         "line 1: \"0.1s 0.5\" is not a row of two numbers (period in s, PSA in g)!"},
    };
    for (const Case& c : cases) {
        // Messages give the 1-based line number and the line as written.
        const auto read = ParseTargetLines(TextLines(c.lines));
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.message;
        EXPECT_EQ(std::get<std::string>(read), c.message);
    }
}

TEST_F(TargetFileTest, IsNamedByItsFileAndItsMessagesToo) {
    // A byte-order mark, CR LF line ends and a comma-separated header still read. Name is the file
    // name without its folder.
    const auto read =
        ReadTargetFile(Write("design.txt", "\xEF\xBB\xBFT,PSA\r\n0.2,0.8\r\n2,0.4\r\n"));
    ASSERT_TRUE(std::holds_alternative<TabulatedTarget>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<TabulatedTarget>(read).Name, "design.txt");
    // CheckTargetSpectrum must report nothing against the table just read.
    EXPECT_FALSE(CheckTargetSpectrum(std::get<TabulatedTarget>(read)));

    // Parse messages come back with the file name and ": " in front.
    const auto bad = ReadTargetFile(Write("bad.txt", "0.2 0.8\n0.1 0.4\n"));
    EXPECT_EQ(std::get<std::string>(bad),
              "bad.txt: line 2: \"0.1 0.4\" has a period shorter than the row before it: periods "
              "must be ascending!");

    const auto missing = ReadTargetFile((folder_ / "none.txt").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_NE(std::get<std::string>(missing).find("Cannot open file"), std::string::npos);
}

TEST_F(TargetFileTest, CommandLineTakesACodeShapeOrAFile) {
    // "asce7:1,0.6,8" is read as a code shape, and a written file's path as a table.
    const auto code = ReadTargetArgument("asce7:1,0.6,8");
    ASSERT_TRUE(std::holds_alternative<TargetSpectrum>(code));
    EXPECT_TRUE(std::holds_alternative<Asce7Target>(std::get<TargetSpectrum>(code)));

    const auto file = ReadTargetArgument(Write("t.txt", "0.1 1\n1 0.5\n"));
    ASSERT_TRUE(std::holds_alternative<TargetSpectrum>(file));
    EXPECT_TRUE(std::holds_alternative<TabulatedTarget>(std::get<TargetSpectrum>(file)));

    // A code with the wrong number of values is refused, and the message states the accepted
    // syntax.
    EXPECT_EQ(std::get<std::string>(ReadTargetArgument("ec8:1,B")),
              "\"ec8:1,B\": ec8 takes three to five values: "
              "ec8:TYPE,GROUND,AG[,IMPORTANCE[,DAMPING%]]");
    EXPECT_TRUE(std::holds_alternative<std::string>(
        ReadTargetArgument((folder_ / "missing.txt").string())));
}

TEST_F(TargetFileTest, DialogTextsReadIntoAChoice) {
    TargetTexts texts;
    texts.Kind = TargetKind::Eurocode8;
    texts.Type = 2;
    texts.Ground = 'E';
    texts.Ag = "0,25";
    texts.Importance = "1,2";
    texts.Damping = "7";
    texts.FirstPeriod = "0,2";
    texts.LastPeriod = "2";
    // With ',' as separator, "0,25" reads as 0.25. TargetChoiceTexts with the same separator shows
    // the values again as typed, e.g. "0,25".
    auto read = ReadTargetTexts(texts, ',');
    ASSERT_TRUE(std::holds_alternative<TargetChoice>(read))
        << std::get<TargetFailure>(read).Message;
    const TargetChoice& choice = std::get<TargetChoice>(read);
    ASSERT_TRUE(choice.Target);
    const auto* ec8 = std::get_if<Eurocode8Target>(&*choice.Target);
    ASSERT_NE(ec8, nullptr);
    EXPECT_EQ(ec8->Type, 2);
    EXPECT_EQ(ec8->Ground, 'E');
    EXPECT_EQ(ec8->Ag, 0.25);
    EXPECT_EQ(ec8->Importance, 1.2);
    EXPECT_EQ(ec8->Damping, 7.0);
    EXPECT_EQ(choice.FirstPeriod, 0.2);
    EXPECT_EQ(choice.LastPeriod, 2.0);
    // Shown again as read.
    const TargetTexts shown = TargetChoiceTexts(choice, ',');
    EXPECT_EQ(shown.Kind, TargetKind::Eurocode8);
    EXPECT_EQ(shown.Ag, "0,25");
    EXPECT_EQ(shown.Importance, "1,2");
    EXPECT_EQ(shown.FirstPeriod, "0,2");

    texts = TargetTexts{};
    texts.Kind = TargetKind::File;
    texts.File = Write("d.txt", "0.1 1\n1 0.5\n");
    // With the default separator a file choice keeps its path, and shows it back unchanged.
    read = ReadTargetTexts(texts);
    ASSERT_TRUE(std::holds_alternative<TargetChoice>(read));
    EXPECT_EQ(std::get<TargetChoice>(read).File, texts.File);
    EXPECT_EQ(TargetChoiceTexts(std::get<TargetChoice>(read)).File, texts.File);

    // None reads only the range, whatever the other fields hold.
    texts = TargetTexts{};
    texts.Sds = "x";
    // "x" is not a number, yet the kind None leaves Target empty without reading that field.
    read = ReadTargetTexts(texts);
    ASSERT_TRUE(std::holds_alternative<TargetChoice>(read));
    EXPECT_FALSE(std::get<TargetChoice>(read).Target);
}

// T_L equal to T_S = S_D1 / S_DS = 1/3 is accepted; shown with 15 digits it
// read back a little shorter than T_S, and the dialog refused what it showed.
TEST_F(TargetFileTest, DialogTextsShownForAChoiceReadBackAsIt) {
    // 0.1 + 0.2 is 0.30000000000000004, which 15 significant digits would show as 0.3. The exact
    // comparisons below need the shown texts to carry enough digits to read back as the same
    // doubles, under both '.' and ','.
    TargetChoice choice;
    choice.Target = Asce7Target{3.0, 1.0, 1.0 / 3};
    choice.FirstPeriod = 0.1 + 0.2;
    choice.LastPeriod = 0.1 + 0.2;
    // The ASCE 7 values must be accepted before the round trip means anything.
    ASSERT_FALSE(CheckTargetSpectrum(*choice.Target));
    for (const char separator : {'.', ','}) {
        const auto read = ReadTargetTexts(TargetChoiceTexts(choice, separator), separator);
        ASSERT_TRUE(std::holds_alternative<TargetChoice>(read))
            << std::get<TargetFailure>(read).Message;
        const TargetChoice& again = std::get<TargetChoice>(read);
        const auto& asce = std::get<Asce7Target>(*again.Target);
        EXPECT_EQ(asce.Tl, 1.0 / 3);
        EXPECT_EQ(again.FirstPeriod, choice.FirstPeriod);
        EXPECT_EQ(again.LastPeriod, choice.LastPeriod);
    }
}

TEST_F(TargetFileTest, DialogTextsRefuseWithTheFieldToFocus) {
    struct Case {
        TargetKind kind;
        void (*edit)(TargetTexts&);
        const char* message;
        TargetField field;
    };
    // Each case starts from default texts of one kind and changes one field; the failure must give
    // both the message and the field. The last-period case shows the default first period of 0.1
    // s, and the kind None still checks the range.
    const Case cases[] = {
        {TargetKind::File, [](TargetTexts&) {}, "Choose the file of the target spectrum!",
         TargetField::File},
        {TargetKind::Asce7, [](TargetTexts& t) { t.Sd1 = "0.6g"; },
         "\"0.6g\" is not a valid floating number!", TargetField::Sd1},
        {TargetKind::Asce7, [](TargetTexts& t) { t.Tl = "0"; }, "T_L must be greater than zero!",
         TargetField::Tl},
        {TargetKind::Eurocode8, [](TargetTexts& t) { t.Damping = ""; },
         "\"\" is not a valid floating number!", TargetField::Damping},
        {TargetKind::Eurocode8, [](TargetTexts& t) { t.Importance = "-1"; },
         "Importance factor must be greater than zero!", TargetField::Importance},
        {TargetKind::None, [](TargetTexts& t) { t.FirstPeriod = "0"; },
         "First period of the scaling range must be greater than zero!", TargetField::FirstPeriod},
        {TargetKind::Asce7, [](TargetTexts& t) { t.LastPeriod = "0.05"; },
         "Last period of the scaling range must not be less than the first (0.1 s)!",
         TargetField::LastPeriod},
        {TargetKind::None, [](TargetTexts& t) { t.LastPeriod = "three"; },
         "\"three\" is not a valid floating number!", TargetField::LastPeriod},
    };
    for (const Case& c : cases) {
        TargetTexts texts;
        texts.Kind = c.kind;
        c.edit(texts);
        const auto read = ReadTargetTexts(texts);
        ASSERT_TRUE(std::holds_alternative<TargetFailure>(read)) << c.message;
        EXPECT_EQ(std::get<TargetFailure>(read).Message, c.message);
        EXPECT_EQ(std::get<TargetFailure>(read).Field, c.field) << c.message;
    }
    // A one-row file is refused through the dialog too, with the file name in front of the
    // message.
    TargetTexts texts;
    texts.Kind = TargetKind::File;
    texts.File = Write("short.txt", "0.1 1\n");
    EXPECT_EQ(std::get<TargetFailure>(ReadTargetTexts(texts)).Message,
              "short.txt: a target spectrum needs at least two rows (period in s, PSA in g)!");
}

} // namespace
