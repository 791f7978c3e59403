/*
 * Builds and writes the constant-ductility CSV report of one record. BuildDuctilityReport runs the
 * spectra computation and, unless it refuses, turns the spectra into lines through
 * DuctilityReportLines, which adds the shared header, the column header and one row per period.
 * ExportDuctilityReport wraps that, names the file after the record and hands the lines to the
 * report writer. On a refusal nothing is written and the refusal becomes the export's error.
 */
#include "export/DuctilityReport.h"

#include "text/NumberText.h"

#include <cstddef>
#include <utility>

namespace {

// Each number is written with six decimals and '.' as the separator, then a comma, so every row
// ends with ','.
void AppendNumber(std::string& row, double value) {
    row += FormatFixed(value, 6, '.');
    row += ',';
}

} // namespace

// ReportBaseName drops only the last extension, so "quake.acc.txt" becomes "quake.acc_CD.csv".
std::string DuctilityReportFileName(const std::string& recordName) {
    return ReportBaseName(recordName) + "_CD.csv";
}

std::string DuctilityColumnHeader(const DOUBLEVECTOR& ductilities) {
    // Five columns per ductility, in the same order in which DuctilityReportLines appends a
    // point's values; changing one order means changing the other.
    static const char* const prefixes[] = {
        "Acc.Duct.=", "Vel.Duct.=", "Disp.Duct.=", "Yield Acc.Duct.=", "Ry Duct.="};
    std::string header = "Period[sec],";
    for (double ductility : ductilities) {
        // Up to three decimals, as the header promises: a ductility of 1.5 gives "Acc.Duct.=1.5,".
        const std::string mu = FormatUpTo(ductility, 3, '.');
        for (const char* prefix : prefixes) {
            header += prefix;
            header += mu;
            header += ',';
        }
    }
    return header;
}

ReportLines DuctilityReportLines(const TimeHistory& record, const ConstantDuctilitySpectra& spectra,
                                 const std::string& softwareEdition, const ReportDate& date) {
    ReportLines lines;
    AddReportHeader(lines, record, softwareEdition, date);
    lines.Add(DuctilityColumnHeader(spectra.Ductilities));
    std::string row;
    // Each curve in Points holds one point per period, indexed by the same i as Periods.
    for (std::size_t i = 0; i < spectra.Periods.size(); ++i) {
        row.clear();
        AppendNumber(row, spectra.Periods[i]);
        for (const std::vector<DuctilityPoint>& curve : spectra.Points) {
            const DuctilityPoint& point = curve[i];
            // Later ductilities' columns are absent rather than blank, so such a row is shorter
            // than the column header.
            if (!point.Computed) {
                break; // the row ends at the first ductility without a strength
            }
            AppendNumber(row, point.Acceleration);
            AppendNumber(row, point.Velocity);
            AppendNumber(row, point.Displacement);
            AppendNumber(row, point.YieldAcceleration);
            AppendNumber(row, point.ReductionFactor);
        }
        lines.Add(row);
    }
    return lines;
}

DuctilityReportResult BuildDuctilityReport(const TimeHistory& record,
                                           const AnalysisSettings& settings,
                                           const DuctilityRequest& request,
                                           const DOUBLEVECTOR& periods,
                                           const std::string& softwareEdition,
                                           const ReportDate& date, char messageDecimalSeparator) {
    DuctilityReportResult result;
    ConstantDuctilitySpectra spectra;
    DuctilityOutcome outcome = ComputeConstantDuctilitySpectra(record, settings, request, periods,
                                                               spectra, messageDecimalSeparator);
    // On a refusal no lines are built and Messages stays empty.
    if (outcome.Refusal) {
        result.Refusal = std::move(outcome.Refusal);
        return result;
    }
    result.Messages = std::move(outcome.Messages);
    result.Lines = DuctilityReportLines(record, spectra, softwareEdition, date);
    return result;
}

DuctilityExportResult ExportDuctilityReport(
    const TimeHistory& record, const AnalysisSettings& settings, const DuctilityRequest& request,
    const DOUBLEVECTOR& periods, const std::string& softwareEdition, const ReportDate& date,
    const std::string& folder, ReportFileSystem& fileSystem, char messageDecimalSeparator) {
    DuctilityReportResult report = BuildDuctilityReport(
        record, settings, request, periods, softwareEdition, date, messageDecimalSeparator);
    DuctilityExportResult result;
    result.Messages = std::move(report.Messages);
    // Folding the refusal into Error gives the caller one failure field, and no file is created.
    if (report.Refusal) {
        result.Error = std::move(report.Refusal);
        return result;
    }
    // WriteReportFile returns nullopt on success, leaving Error empty.
    const std::string path = JoinReportPath(folder, DuctilityReportFileName(record.GetName()));
    result.Error = WriteReportFile(path, report.Lines, fileSystem);
    return result;
}
