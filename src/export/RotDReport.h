#pragma once

#include "export/ReportHeader.h"
#include "export/ReportLines.h"
#include "export/ReportWriter.h"
#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"

#include <optional>
#include <string>

// "Period[sec]," and, for each damping ratio, "RotD50 Pseudo-Acc.Damp.=",
// "RotD100 Pseudo-Acc.Damp.=" and "RotD100 Angle Damp.=", each followed by the
// ratio x 100 as "0.###" and "%,".
std::string RotDColumnHeader(const DOUBLEVECTOR& dampingRatios);

// The report of a pair of horizontal components, built in memory.
struct RotDReportResult {
    ReportLines Lines; // empty when refused
    // Set when no report may be written (the pair was refused).
    std::optional<std::string> Refusal;
    // Set when the shorter record was extended with zeros (line 6 says so too).
    std::optional<std::string> Extension;
};

// The lines of <base of the first>_RotD.csv: the seven header lines (line 6
// naming both files), the column header, then one row per period of `periods`
// (entry 0 = period 0, the rotated peak ground acceleration): the period and,
// for each damping ratio, RotD50 PSA, RotD100 PSA (g, "0.000000") and the
// RotD100 angle in whole degrees, each followed by ",".
RotDReportResult BuildRotDReport(const TimeHistory& first, const TimeHistory& second,
                                 const AnalysisSettings& settings,
                                 const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods,
                                 const std::string& softwareEdition, const ReportDate& date,
                                 unsigned threads = 0, char messageDecimalSeparator = '.');

struct RotDExportResult {
    std::optional<std::string> Extension; // as in RotDReportResult
    // A refusal or a write failure: nothing was written.
    std::optional<std::string> Error;
};

// Builds the report and writes it to folder/<base of the first>_RotD.csv.
RotDExportResult ExportRotDReport(const TimeHistory& first, const TimeHistory& second,
                                  const AnalysisSettings& settings,
                                  const DOUBLEVECTOR& dampingRatios, const DOUBLEVECTOR& periods,
                                  const std::string& softwareEdition, const ReportDate& date,
                                  const std::string& folder, unsigned threads = 0,
                                  ReportFileSystem& fileSystem = DefaultReportFileSystem(),
                                  char messageDecimalSeparator = '.');
