/*
 * Builds the response-spectra CSV of one record and writes it. BuildSpectraReport runs
 * ComputeSpectraCurves with the caller's engine and progress. It then emits the record header, the
 * column header, a zero-period row made from the peak acceleration, and one row for each remaining
 * period. ExportSpectraReport passes those lines to WriteReportFile and forwards the per-period
 * failure messages and cancellation. Curves are indexed [damping ratio][period], while each row
 * lists all ratios for SD, then SV, SA, PSV and PSA, the same nesting SpectraColumnHeader uses.
 */
#include "export/SpectraReport.h"

#include "spectra/SpectraAnalysis.h"
#include "text/NumberText.h"

#include <cstddef>
#include <utility>

namespace {

// Every value, the period included, gets six decimals and '.', whatever the message separator,
// followed by a comma, so each row ends in ','.
void AppendNumber(std::string& row, double value) {
    row += FormatFixed(value, 6, '.');
    row += ',';
}

} // namespace

// Prefixes form the outer loop and ratios the inner one, so ratios 0.02 and 0.05 give
// Disp.Damp.=2%, Disp.Damp.=5%, Vel.Damp.=2%, and so on; the row loops below keep this same
// nesting.
std::string SpectraColumnHeader(const DOUBLEVECTOR& dampingRatios) {
    static const char* const prefixes[] = {
        "Disp.Damp.=", "Vel.Damp.=", "Acc.Damp.=", "Pseudo-Vel.Damp.=", "Pseudo-Acc.Damp.="};
    std::string header = "Period[sec],";
    for (const char* prefix : prefixes) {
        for (double ratio : dampingRatios) {
            header += prefix;
            header += FormatUpTo(ratio * 100, 3, '.');
            header += "%,";
        }
    }
    return header;
}

std::string SpectraReportFailureMessage(double dampingRatio, double period, char decimalSeparator) {
    return "Error calculation : DampingRatio: " + FormatGeneral(dampingRatio, decimalSeparator) +
           "  Period :" + FormatGeneral(period, decimalSeparator);
}

SpectraReportResult BuildSpectraReport(SpectraEngine& engine, const TimeHistory& record,
                                       const AnalysisSettings& settings,
                                       const DOUBLEVECTOR& dampingRatios,
                                       const DOUBLEVECTOR& periods,
                                       const std::string& softwareEdition, const ReportDate& date,
                                       char messageDecimalSeparator, SpectraProgress* progress) {
    SpectraReportResult result;
    // The same computation as "Analyze and Refresh", on this record.
    SpectraCurves curves;
    SpectraOutcome outcome = ComputeSpectraCurves(engine, record, settings, dampingRatios, periods,
                                                  curves, messageDecimalSeparator, progress);
    // Cancelled is copied only on this path; a result returned later keeps Cancelled false.
    if (outcome.Refusal) {
        result.Cancelled = outcome.Cancelled;
        result.Refusal = std::move(outcome.Refusal);
        return result;
    }
    const std::size_t ratioCount = dampingRatios.size();
    // Without samples every oscillator fails at its first damping ratio: the
    // rows keep only their period.
    const bool computed = !record.GetAccelerationSeries(record.IsCorrected()).empty() &&
                          curves.SD.size() == ratioCount;

    ReportLines& lines = result.Lines;
    AddReportHeader(lines, record, softwareEdition, date);
    lines.Add(SpectraColumnHeader(dampingRatios));
    // With no periods the report is only the header lines: no zero-period row and no messages.
    if (periods.empty()) {
        return result;
    }

    std::string row;
    // Period 0: no oscillator; SA and PSA are the peak ground acceleration.
    const double peak = record.PeakAcceleration(); // g, uncorrected
    AppendNumber(row, periods[0]);
    // Blocks 2 and 4 are SA and PSA in header order. With two ratios the row reads: period, four
    // zeros, two peaks, two zeros, two peaks. This row is written even when computed is false.
    for (int block = 0; block < 5; ++block) {
        const bool acceleration = block == 2 || block == 4;
        for (std::size_t j = 0; j < ratioCount; ++j) {
            AppendNumber(row, acceleration ? peak : 0.0);
        }
    }
    lines.Add(row);

    for (std::size_t i = 1; i < periods.size(); ++i) {
        row.clear();
        AppendNumber(row, periods[i]);
        if (!computed) {
            if (ratioCount > 0) {
                // One message per period names only the first ratio. With no ratios the bare row
                // is written without a message.
                result.Messages.push_back(SpectraReportFailureMessage(dampingRatios[0], periods[i],
                                                                      messageDecimalSeparator));
            }
            lines.Add(row);
            continue;
        }
        // i indexes periods directly, so each curve must hold one value per entry of periods,
        // entry 0 included, even though that column is not read here.
        for (const std::vector<DOUBLEVECTOR>* block :
             {&curves.SD, &curves.SV, &curves.SA, &curves.PSV, &curves.PSA}) {
            for (std::size_t j = 0; j < ratioCount; ++j) {
                AppendNumber(row, (*block)[j][i]);
            }
        }
        lines.Add(row);
    }
    return result;
}

SpectraExportResult ExportSpectraReport(SpectraEngine& engine, const TimeHistory& record,
                                        const AnalysisSettings& settings,
                                        const DOUBLEVECTOR& dampingRatios,
                                        const DOUBLEVECTOR& periods,
                                        const std::string& softwareEdition, const ReportDate& date,
                                        const std::string& folder, ReportFileSystem& fileSystem,
                                        char messageDecimalSeparator, SpectraProgress* progress) {
    SpectraReportResult report =
        BuildSpectraReport(engine, record, settings, dampingRatios, periods, softwareEdition, date,
                           messageDecimalSeparator, progress);
    SpectraExportResult result;
    // Messages are carried over first; on a refusal BuildSpectraReport has returned before adding
    // any.
    result.Messages = std::move(report.Messages);
    if (report.Refusal) {
        result.Cancelled = report.Cancelled;
        result.Error = std::move(report.Refusal);
        return result;
    }
    const std::string path = JoinReportPath(folder, SpectraReportFileName(record.GetName()));
    // Error stays unset when the file is written and holds the write failure otherwise; Messages
    // are kept either way.
    result.Error = WriteReportFile(path, report.Lines, fileSystem);
    return result;
}
