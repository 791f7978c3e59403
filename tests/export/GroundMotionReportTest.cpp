/*
 * Checks the ground-motion parameter report and the export that writes it together with the
 * Fourier amplitude spectrum. The first test builds the report from hand-set parameters and
 * compares the header and the parameter table line by line. The second runs the whole export into
 * a new temporary folder, reads the spectrum file back as raw bytes and splits it on CRLF to check
 * the row count, the first and last frequencies and the column count.
 */
#include "export/GroundMotionReport.h"

#include "record/Integration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds a decaying sine of `count` samples at 0.01 s, integrated and marked so, as an import
// leaves a record.
std::unique_ptr<TimeHistory> Wave(const std::string& name, std::size_t count) {
    auto record = std::make_unique<TimeHistory>(name, 0.01);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * 0.01;
        record->AddAcceleration(0.3 * std::sin(7 * t) * std::exp(-0.4 * t));
    }
    IntegrateRecord(*record, 980, false);
    record->SetIntegrated(true);
    return record;
}

// The date differs from the "20180304" edition string so the test can tell that "Report Time"
// comes from this date.
const ReportDate Date{2026, 3, 4};

TEST(GroundMotionReport, HeaderColumnsAndRowsInTheirOrder) {
    GroundMotionParameters parameters;
    parameters.PGA = 0.318824;
    parameters.TimeOfPGA = 2.02;
    parameters.AriasIntensity = 1.7997512;
    parameters.CAV = 1260.4523;
    parameters.D5_75 = 10.13533;
    // This tiny value checks the switch to exponent notation (1.23457E-5); the other values are
    // printed to six significant digits, as in 1.7997512 becoming 1.79975.
    parameters.MeanPeriod = 0.00001234567;
    // D5-95, RMS and the predominant period undefined.
    const auto record = Wave("EQ1.txt", 10);
    const std::vector<std::string> lines =
        BuildGroundMotionReport(*record, parameters, "20180304", Date).ToVector();
    // Seven header lines, the table header, then sixteen parameter rows.
    ASSERT_EQ(lines.size(), 7u + 1 + 16);
    EXPECT_EQ(lines[4], "Report Time: 20260304");
    EXPECT_EQ(lines[5], "Acceleration TimeHistory SourceFile: EQ1.txt");
    // The record was never baseline-corrected, so the header says so.
    EXPECT_EQ(lines[6], "Baseline Correction Type: No Baseline Correction");
    // Unset fields print 0, but D5-95, RMS acceleration and the predominant period print nothing
    // between their commas.
    const std::vector<std::string> body(lines.begin() + 7, lines.end());
    EXPECT_EQ(body, (std::vector<std::string>{
                        "Parameter,Value,Unit",
                        "PGA,0.318824,g",
                        "Time of PGA,2.02,sec",
                        "PGV,0,cm/sec",
                        "Time of PGV,0,sec",
                        "PGD,0,cm",
                        "Time of PGD,0,sec",
                        "Arias Intensity,1.79975,m/sec",
                        "Significant Duration D5-75,10.1353,sec",
                        "Significant Duration D5-95,,sec",
                        "CAV,1260.45,cm/sec",
                        "CAV5,0,cm/sec",
                        "Bracketed Duration,0,sec",
                        "RMS Acceleration,,g",
                        "Housner Spectrum Intensity,0,cm",
                        "Predominant Period,,sec",
                        "Mean Period,1.23457E-5,sec",
                    }));
}

TEST(GroundMotionReport, SpectrumRowsAndTheWrittenFiles) {
    // mkdtemp creates the folder, writing a unique suffix over the XXXXXX in `pattern`, which is
    // why the buffer has to be writable.
    std::string pattern = (fs::temp_directory_path() / "vorsen-gm-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    // The name has two dots, so the report names keep "a.b" and replace only ".txt".
    const auto record = Wave("a.b.txt", 1000);
    SpectraEngine engine(1);
    const GroundMotionExportResult result =
        ExportGroundMotionReports(engine, *record, AnalysisSettings{}, GroundMotionSettings{},
                                  GroundMotionReportChoice{}, "20180304", Date, folder);
    ASSERT_FALSE(result.Error) << *result.Error;
    EXPECT_TRUE(result.Notes.empty());
    // The default choice writes both files, the parameter report first.
    ASSERT_EQ(result.Written,
              (std::vector<std::string>{folder + "/a.b_GM.csv", folder + "/a.b_FAS.csv"}));
    std::ifstream in(folder + "/a.b_FAS.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder is removed before the checks, so an ASSERT that returns early cannot leave it
    // behind.
    fs::remove_all(folder);
    // 1000 samples padded to 1024: 512 rows from 1 / 10.24 s to 50 Hz, CRLF.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        // Every line, the last one included, must end with CRLF; a missing final break fails here.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 8u + 512);
    EXPECT_EQ(lines[7], "Frequency[Hz],Fourier Amplitude[cm/sec],Smoothed Amplitude[cm/sec]");
    // The first frequency is 1 / 10.24 s = 0.09765625 Hz, which prints as 0.0976562 to six
    // significant digits.
    EXPECT_EQ(lines[8].substr(0, 10), "0.0976562,");
    // The last row is 50 Hz, half the sampling rate of 100 samples per second.
    EXPECT_EQ(lines.back().substr(0, 3), "50,");
    for (std::size_t i = 8; i < lines.size(); ++i) {
        // Three columns and no trailing comma, unlike the spectra reports, give exactly two commas
        // per row.
        ASSERT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 2) << lines[i];
    }
}

} // namespace
