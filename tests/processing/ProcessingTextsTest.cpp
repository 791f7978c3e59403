/*
 * Checks the round trip between a processing chain and the texts of its form fields.
 * ProcessingChainTexts writes a chain using the given decimal separator. ReadProcessingTexts
 * returns either a chain or a failure that names the first bad field. Fields of steps that are
 * switched off are not read.
 */
#include "processing/ProcessingTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

TEST(ProcessingTexts, TheDefaultsReadBackAsTheDefaultChain) {
    // The round trip must hold for both separators; with ',' the low cut is written as "0,1".
    for (const char separator : {'.', ','}) {
        const ProcessingTexts texts = ProcessingChainTexts(ProcessingChain{}, separator);
        EXPECT_EQ(texts.TaperPercent, "5");
        EXPECT_EQ(texts.LowCut, separator == '.' ? "0.1" : "0,1");
        const auto read = ReadProcessingTexts(texts, separator);
        ASSERT_TRUE(std::holds_alternative<ProcessingChain>(read));
        EXPECT_EQ(std::get<ProcessingChain>(read), ProcessingChain{});
    }
}

TEST(ProcessingTexts, TheFirstBadFieldOfAStepThatIsOnFails) {
    ProcessingTexts texts = ProcessingChainTexts(ProcessingChain{}, '.');
    // Both fields are bad, but the taper field is reported first.
    texts.TaperPercent = std::string("5%");
    texts.HighCut = std::string("abc");
    auto read = ReadProcessingTexts(texts, '.');
    ASSERT_TRUE(std::holds_alternative<ProcessingTextFailure>(read));
    EXPECT_EQ(std::get<ProcessingTextFailure>(read).Field, ProcessingField::TaperPercent);
    EXPECT_EQ(std::get<ProcessingTextFailure>(read).Message,
              "\"5%\" is not a valid floating number!");

    // With the taper off, the next bad field, the high cut, is reported.
    texts.Taper = false; // its field is no longer read
    read = ReadProcessingTexts(texts, '.');
    ASSERT_TRUE(std::holds_alternative<ProcessingTextFailure>(read));
    EXPECT_EQ(std::get<ProcessingTextFailure>(read).Field, ProcessingField::HighCut);

    texts.LowPass = false;
    // Read with ',' this parses as 2.5, and with low-pass off the bad high cut is skipped.
    texts.PreEventSeconds = "2,5"; // the user's separator
    read = ReadProcessingTexts(texts, ',');
    ASSERT_TRUE(std::holds_alternative<ProcessingChain>(read));
    EXPECT_EQ(std::get<ProcessingChain>(read).PreEventSeconds, 2.5);
    EXPECT_FALSE(std::get<ProcessingChain>(read).Taper);
}

} // namespace
