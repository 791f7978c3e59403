/*
 * Checks the RotD report built from a pair of horizontal records. Its header names both source
 * files and both baseline corrections, and for each damping ratio its columns give RotD50 and
 * RotD100 pseudo-acceleration and the RotD100 angle. Rows are compared with curves computed
 * separately by ComputeRotDCurves and passed through the same formatting. When the records differ
 * in length, the shorter is padded with zeros; the export reports this and notes it on the source
 * line. The export writes exactly one file, named after the first record, and a refused pair
 * writes none.
 */
#include "export/RotDReport.h"
#include "record/BaselineCorrection.h"
#include "record/Integration.h"
#include "spectra/RotD.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// Fixed date shared by the tests, so the header lines they compare never change.
const ReportDate kDate{2018, 3, 4};

// A damped sine of `hz` at 0.01 s, integrated as an import leaves it.
std::unique_ptr<TimeHistory> Motion(const std::string& name, double hz, int count) {
    auto record = std::make_unique<TimeHistory>(name, 0.01);
    for (int i = 0; i < count; ++i) {
        const double t = i * 0.01;
        record->AddAcceleration(0.2 * std::exp(-0.4 * t) * std::sin(6.2831852 * hz * t));
    }
    IntegrateRecord(*record, 980, false);
    record->SetIntegrated(true);
    return record;
}

} // namespace

TEST(RotDReportTest, HeaderColumnsAndRowsAsTheSpectraReport) {
    const auto first = Motion("H1.AT2", 2, 500);
    const auto second = Motion("H2.AT2", 3.5, 500);
    const AnalysisSettings settings;
    // Each ratio becomes a percentage in the column labels: 0.02 gives 2% and 0.05 gives 5%.
    const DOUBLEVECTOR ratios{0.02, 0.05};
    const DOUBLEVECTOR periods{0.0, 0.1, 0.5, 2.0};
    const RotDReportResult report =
        BuildRotDReport(*first, *second, settings, ratios, periods, "20180304", kDate);
    ASSERT_FALSE(report.Refusal);
    // Both records have 500 samples, so neither is extended.
    EXPECT_FALSE(report.Extension);
    const std::vector<std::string> lines = report.Lines.ToVector();
    ASSERT_EQ(lines.size(), 8u + periods.size());
    EXPECT_EQ(lines[2], "Software Edition: 20180304");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Report Time: 20180304");
    EXPECT_EQ(lines[5], "Acceleration TimeHistory SourceFile: H1.AT2 & H2.AT2");
    EXPECT_EQ(lines[6], "Baseline Correction Type: No Baseline Correction");
    EXPECT_EQ(lines[7], "Period[sec],RotD50 Pseudo-Acc.Damp.=2%,RotD100 Pseudo-Acc.Damp.=2%,"
                        "RotD100 Angle Damp.=2%,RotD50 Pseudo-Acc.Damp.=5%,"
                        "RotD100 Pseudo-Acc.Damp.=5%,RotD100 Angle Damp.=5%,");

    RotDCurves curves;
    ASSERT_FALSE(ComputeRotDCurves(*first, *second, settings, ratios, periods, curves).Refusal);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        // The period and both accelerations use six decimals with '.' as the separator.
        std::string expected = FormatFixed(periods[i], 6, '.') + ",";
        for (std::size_t j = 0; j < ratios.size(); ++j) {
            expected += FormatFixed(curves.RotD50PSA[j][i], 6, '.') + "," +
                        FormatFixed(curves.RotD100PSA[j][i], 6, '.') + "," +
                        std::to_string(curves.RotD100Angle[j][i]) + ",";
        }
        EXPECT_EQ(lines[8 + i], expected);
    }
    // A number the report really shows, not zeros everywhere.
    EXPECT_NE(lines[9].substr(0, 20), "0.100000,0.000000,0.");
}

TEST(RotDReportTest, ExtensionAndCorrectionsOnTheHeaderAndOneAtomicFile) {
    const auto first = Motion("north.txt", 2, 300);
    const auto second = Motion("east.txt", 3, 450);
    // Only the second record is corrected, so the header pairs "No Baseline Correction" with
    // "Parabolic".
    ASSERT_EQ(ApplyBaselineCorrection(*second, 980, BaselineCorrection::Parabolic),
              BaselineOutcome::Recomputed);
    std::string pattern = (fs::temp_directory_path() / "vorsen-rotd-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    // 300 against 450 samples: the first record is the shorter one and is padded to 450.
    const RotDExportResult result = ExportRotDReport(*first, *second, AnalysisSettings{}, {0.05},
                                                     {0.0, 0.2, 1.0}, "20180304", kDate, folder);
    ASSERT_FALSE(result.Error) << *result.Error;
    ASSERT_TRUE(result.Extension);
    EXPECT_EQ(*result.Extension, "north.txt extended with zeros from 300 to 450 samples");
    // The file is named after the first record with "_RotD.csv" in place of its extension.
    std::ifstream in(folder + "/north_RotD.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\r\nAcceleration TimeHistory SourceFile: north.txt & east.txt (north.txt "
                        "extended with zeros from 300 to 450 samples)\r\n"
                        "Baseline Correction Type: No Baseline Correction & Parabolic\r\n"),
              std::string::npos)
        << text.substr(0, 600);
    // Exactly one entry: the report, with no temporary or second file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);

    // A refused pair writes nothing.
    const auto other = std::make_unique<TimeHistory>("other.txt", 0.02);
    other->AddAcceleration(0.1);
    other->AddAcceleration(0.2);
    const RotDExportResult refused = ExportRotDReport(*other, *second, AnalysisSettings{}, {0.05},
                                                      {0.0, 0.2}, "20180304", kDate, folder);
    ASSERT_TRUE(refused.Error);
    EXPECT_FALSE(fs::exists(folder + "/other_RotD.csv"));
    fs::remove_all(folder);
}
