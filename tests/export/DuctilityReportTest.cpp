/*
 * Checks the constant-ductility CSV report: how its file name and column header are formed, the
 * rows built from a computed spectrum, a row cut short by a failed point, and that a refused
 * record writes nothing. Rows are checked against values computed separately by
 * ComputeConstantDuctilitySpectra and passed through the same FormatFixed call, so the tests pin
 * the layout rather than the numbers. The report has seven header lines, then the column line,
 * then one row per period: the period followed by five values for each ductility.
 */
#include "export/DuctilityReport.h"
#include "record/Integration.h"
#include "spectra/DampingAndPeriods.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixed date shared by the tests, so the header lines they compare never change.
const ReportDate kDate{2018, 3, 4};

// 4 s of a damped 2 Hz sine at 0.01 s.
std::unique_ptr<TimeHistory> MakeMotion() {
    auto record = std::make_unique<TimeHistory>("EQ1.data.txt", 0.01);
    for (int i = 0; i < 400; ++i) {
        const double t = i * 0.01;
        record->AddAcceleration(0.25 * std::exp(-0.5 * t) * std::sin(6.2831852 * 2 * t));
    }
    // Integrates the accelerations and marks the record integrated, as the other report tests'
    // helpers do, before any report reads it.
    IntegrateRecord(*record, 980, false);
    record->SetIntegrated(true);
    return record;
}

TEST(DuctilityReport, NamesAndColumns) {
    // Only the last extension is replaced, so "EQ1.data.txt" keeps its inner dot.
    EXPECT_EQ(DuctilityReportFileName("EQ1.data.txt"), "EQ1.data_CD.csv");
    // A name with no extension just gets the suffix.
    EXPECT_EQ(DuctilityReportFileName("quake"), "quake_CD.csv");
    // Each ductility adds five columns labelled with the number in its shortest form (2, 7.125),
    // and every column, the last included, ends with a comma.
    EXPECT_EQ(DuctilityColumnHeader({2, 7.125}),
              "Period[sec],Acc.Duct.=2,Vel.Duct.=2,Disp.Duct.=2,Yield Acc.Duct.=2,Ry Duct.=2,"
              "Acc.Duct.=7.125,Vel.Duct.=7.125,Disp.Duct.=7.125,Yield Acc.Duct.=7.125,"
              "Ry Duct.=7.125,");
}

// The seven header lines, the columns, a row per period (period 0 first) with
// the five outputs of every ductility as "0.000000,".
TEST(DuctilityReport, RowsHoldThePointsOfEveryDuctility) {
    const auto record = MakeMotion();
    AnalysisSettings settings;
    DOUBLEVECTOR periods, frequencies;
    // The grid must include period 0, whose row is checked on its own below, and 0.2, which the
    // CRLF search further down looks for.
    BuildPeriodGrid(periods, frequencies, 0.2, 1, 0.2);
    DuctilityRequest request;
    request.Ductilities = {2, 4};
    const DuctilityReportResult report =
        BuildDuctilityReport(*record, settings, request, periods, "20180304", kDate);
    ASSERT_FALSE(report.Refusal);
    EXPECT_TRUE(report.Messages.empty());
    // Eight lines come before the rows: the seven header lines and the column line.
    ASSERT_EQ(report.Lines.Count(), 8 + periods.size());
    EXPECT_EQ(report.Lines.Line(4), "Report Time: 20180304");
    EXPECT_EQ(report.Lines.Line(5), "Acceleration TimeHistory SourceFile: EQ1.data.txt");
    EXPECT_EQ(report.Lines.Line(7), DuctilityColumnHeader({2, 4}));
    const std::string peak = FormatFixed(record->PeakAcceleration(), 6);
    // At period 0 each ductility gives the record's peak as acceleration and as yield
    // acceleration, zero velocity and displacement, and a reduction factor of 1.
    const std::string rigid = peak + ",0.000000,0.000000," + peak + ",1.000000,";
    EXPECT_EQ(report.Lines.Line(8), "0.000000," + rigid + rigid);
    // Text() joins the lines with CRLF, so a row starting with 0.200000 follows a line break.
    EXPECT_NE(report.Lines.Text().find("\r\n0.200000,"), std::string::npos);

    // Running the spectra again on the same inputs gives the values the remaining rows must show;
    // Points holds one curve per ductility, indexed by period.
    ConstantDuctilitySpectra spectra;
    ASSERT_FALSE(
        ComputeConstantDuctilitySpectra(*record, settings, request, periods, spectra).Refusal);
    // Starts at 1 because row 0 was already checked against the rigid-body values.
    for (std::size_t i = 1; i < periods.size(); ++i) {
        std::string row = FormatFixed(periods[i], 6) + ",";
        for (const std::vector<DuctilityPoint>& curve : spectra.Points) {
            const DuctilityPoint& p = curve[i];
            for (double value : {p.Acceleration, p.Velocity, p.Displacement, p.YieldAcceleration,
                                 p.ReductionFactor}) {
                row += FormatFixed(value, 6) + ",";
            }
        }
        EXPECT_EQ(report.Lines.Line(8 + i), row);
    }
}

// A period whose strength was not found keeps the blocks of the ductilities
// before the failing one, as the spectra report keeps a failed row short.
TEST(DuctilityReport, AFailedPointShortensItsRow) {
    const auto record = MakeMotion();
    ConstantDuctilitySpectra spectra;
    spectra.Ductilities = {2, 4};
    spectra.Periods = {0, 0.5};
    DuctilityPoint point;
    point.Computed = true;
    point.Acceleration = 0.5;
    point.Velocity = 10;
    point.Displacement = 2;
    point.YieldAcceleration = 0.25;
    point.ReductionFactor = 3;
    // The default-constructed point for ductility 4 at period 0.5 does not have Computed set, so
    // that row stops after the five values of ductility 2.
    spectra.Points = {{point, point}, {point, DuctilityPoint{}}};
    const ReportLines lines = DuctilityReportLines(*record, spectra, "20180304", kDate);
    // Ten lines: the eight before the rows plus one for each of the two periods.
    ASSERT_EQ(lines.Count(), 10u);
    EXPECT_EQ(lines.Line(9), "0.500000,0.500000,10.000000,2.000000,0.250000,3.000000,");
    EXPECT_EQ(ConstantDuctilityFailureMessage(4, 0.5),
              "Error calculation : Ductility: 4  Period :0.5");
}

TEST(DuctilityReport, RefusalWritesNothing) {
    auto silent = std::make_unique<TimeHistory>("zero.txt", 0.01);
    // Two zero samples make an all-zero record, which is refused before any file is opened, so the
    // missing folder never produces a file error.
    silent->AddAcceleration(0);
    silent->AddAcceleration(0);
    DOUBLEVECTOR periods{0, 0.5};
    DuctilityRequest request;
    request.Ductilities = {2};
    const DuctilityExportResult result = ExportDuctilityReport(
        *silent, AnalysisSettings{}, request, periods, "20180304", kDate, "/nonexistent-folder");
    ASSERT_TRUE(result.Error);
    // rfind with a start position of 0 checks that the error begins with this text.
    EXPECT_EQ(result.Error->rfind("The record's accelerations are all zero", 0), 0u);
}

} // namespace
