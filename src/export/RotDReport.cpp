/*
 * Turns a pair of horizontal records into the RotD CSV report. BuildRotDReport runs
 * ComputeRotDCurves and then lays the pair header, the column header and one row per period into
 * ReportLines. ExportRotDReport hands those lines to WriteReportFile under a name taken from the
 * first record. A refusal from the computation stops both before any line or file is made, and the
 * zero-fill extension text is passed through. Curves are indexed [damping ratio][period], so rows
 * walk periods outside and ratios inside, matching the header's per-ratio triples.
 */
#include "export/RotDReport.h"

#include "spectra/RotD.h"
#include "text/NumberText.h"

#include <cstddef>
#include <utility>

// Each ratio adds three columns in the same order the rows write them; 0.05 gives "RotD50
// Pseudo-Acc.Damp.=5%," and two more with the same "5%,". The damping text is built once per ratio
// and reused for all three.
std::string RotDColumnHeader(const DOUBLEVECTOR& dampingRatios) {
    std::string header = "Period[sec],";
    for (double ratio : dampingRatios) {
        const std::string damping = FormatUpTo(ratio * 100, 3, '.') + "%,";
        header += "RotD50 Pseudo-Acc.Damp.=" + damping;
        header += "RotD100 Pseudo-Acc.Damp.=" + damping;
        header += "RotD100 Angle Damp.=" + damping;
    }
    return header;
}

RotDReportResult BuildRotDReport(const TimeHistory& first, const TimeHistory& second,
                                 const AnalysisSettings& settings,
                                 const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods,
                                 const std::string& softwareEdition, const ReportDate& date,
                                 unsigned threads, char messageDecimalSeparator) {
    RotDReportResult result;
    RotDCurves curves;
    RotDOutcome outcome = ComputeRotDCurves(first, second, settings, dampingRatios, periods, curves,
                                            threads, messageDecimalSeparator);
    // On a refusal the result holds only Refusal: Lines stays empty and Extension is not copied.
    if (outcome.Refusal) {
        result.Refusal = std::move(outcome.Refusal);
        return result;
    }
    result.Extension = outcome.Extension;
    ReportLines& lines = result.Lines;
    // An absent extension is handed to the header as an empty string.
    AddPairReportHeader(lines, first, second, outcome.Extension.value_or(""), softwareEdition,
                        date);
    lines.Add(RotDColumnHeader(dampingRatios));
    // One buffer is cleared and refilled per period, so its capacity is reused across rows.
    std::string row;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        row.clear();
        row += FormatFixed(periods[i], 6, '.') + ",";
        for (std::size_t j = 0; j < dampingRatios.size(); ++j) {
            row += FormatFixed(curves.RotD50PSA[j][i], 6, '.') + ",";
            row += FormatFixed(curves.RotD100PSA[j][i], 6, '.') + ",";
            // The angle goes through std::to_string rather than FormatFixed, so it does not follow
            // the six-decimal form of the PSA columns.
            row += std::to_string(curves.RotD100Angle[j][i]) + ",";
        }
        lines.Add(row);
    }
    return result;
}

RotDExportResult ExportRotDReport(const TimeHistory& first, const TimeHistory& second,
                                  const AnalysisSettings& settings,
                                  const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods,
                                  const std::string& softwareEdition, const ReportDate& date,
                                  const std::string& folder, unsigned threads,
                                  ReportFileSystem& fileSystem, char messageDecimalSeparator) {
    RotDReportResult report =
        BuildRotDReport(first, second, settings, dampingRatios, periods, softwareEdition, date,
                        threads, messageDecimalSeparator);
    RotDExportResult result;
    result.Extension = std::move(report.Extension);
    if (report.Refusal) {
        result.Error = std::move(report.Refusal);
        return result;
    }
    // Only the first record's name shapes the file name; the second record does not affect the
    // path.
    const std::string path = JoinReportPath(folder, RotDReportFileName(first.GetName()));
    // WriteReportFile returns nullopt on success, so Error stays unset when the file is written.
    result.Error = WriteReportFile(path, report.Lines, fileSystem);
    return result;
}
