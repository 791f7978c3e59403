#pragma once

#include "export/ReportHeader.h"
#include "export/ReportLines.h"
#include "export/ReportWriter.h"
#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/ConstantDuctility.h"

#include <optional>
#include <string>
#include <vector>

// <base>_CD.csv for a record name.
std::string DuctilityReportFileName(const std::string& recordName);

// "Period[sec]," and, for each ductility in turn, "Acc.Duct.=<mu>,",
// "Vel.Duct.=<mu>,", "Disp.Duct.=<mu>,", "Yield Acc.Duct.=<mu>,",
// "Ry Duct.=<mu>," with mu as "0.###".
std::string DuctilityColumnHeader(const DOUBLEVECTOR& ductilities);

// The report of one record, built in memory.
struct DuctilityReportResult {
    ReportLines Lines; // empty when refused
    // One message per period at which a strength could not be found; that row
    // holds the period and the blocks of the ductilities before the failing one.
    std::vector<std::string> Messages;
    std::optional<std::string> Refusal;
};

// The lines of <base>_CD.csv: the seven header lines, the column header, then
// one row per period of `periods` (entry 0 = period 0, the rigid oscillator):
// the period and, for each ductility, the peak total acceleration [g], relative
// velocity [cm/s], relative displacement [cm], yield acceleration [g] and Ry,
// all "0.000000" followed by ",".
DuctilityReportResult
BuildDuctilityReport(const TimeHistory& record, const AnalysisSettings& settings,
                     const DuctilityRequest& request, const DOUBLEVECTOR& periods,
                     const std::string& softwareEdition, const ReportDate& date,
                     char messageDecimalSeparator = '.');

// The same lines for spectra already computed.
ReportLines DuctilityReportLines(const TimeHistory& record, const ConstantDuctilitySpectra& spectra,
                                 const std::string& softwareEdition, const ReportDate& date);

// What exporting one record's constant-ductility report has to tell the user.
struct DuctilityExportResult {
    std::vector<std::string> Messages;
    std::optional<std::string> Error; // a refusal or a write failure
};

// Builds the report and writes it to folder/<base>_CD.csv (nothing is written
// on a refusal).
DuctilityExportResult ExportDuctilityReport(
    const TimeHistory& record, const AnalysisSettings& settings, const DuctilityRequest& request,
    const DOUBLEVECTOR& periods, const std::string& softwareEdition, const ReportDate& date,
    const std::string& folder, ReportFileSystem& fileSystem = DefaultReportFileSystem(),
    char messageDecimalSeparator = '.');
