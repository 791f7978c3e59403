#pragma once

#include "export/ReportHeader.h"
#include "export/ReportLines.h"
#include "export/ReportWriter.h"
#include "measures/GroundMotionParameters.h"
#include "record/Timeserie.h"
#include "spectra/SpectraEngine.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* GroundMotionColumnHeader = "Parameter,Value,Unit";
inline constexpr const char* FourierSpectrumColumnHeader =
    "Frequency[Hz],Fourier Amplitude[cm/sec],Smoothed Amplitude[cm/sec]";

// A value of the two reports: six significant digits, '.' as the separator,
// exponent form only outside 1e-4 <= |v| < 1e7.
std::string FormatMeasureValue(double value);

// The lines of <base>_GM.csv: the seven header lines, the column header, then
// one line "name,value,unit" per parameter in the order of GroundMotionRows;
// an undefined value is an empty field.
ReportLines BuildGroundMotionReport(const TimeHistory& record,
                                    const GroundMotionParameters& parameters,
                                    const std::string& softwareEdition, const ReportDate& date);

// The lines of <base>_FAS.csv: the seven header lines, the column header, then
// one line "frequency,amplitude,smoothed" per frequency of the spectrum.
ReportLines BuildFourierSpectrumReport(const TimeHistory& record, const FourierSpectrum& spectrum,
                                       const std::string& softwareEdition, const ReportDate& date);

// Which of the two reports an export writes.
struct GroundMotionReportChoice {
    bool Parameters = true; // <base>_GM.csv
    bool Spectrum = true;   // <base>_FAS.csv
};

struct GroundMotionExportResult {
    // What the user is told about the record: which values are undefined, and
    // why (the reports are written).
    std::vector<std::string> Notes;
    // A refusal or a write failure: nothing more is written for this record.
    std::optional<std::string> Error;
    // The paths written, in order.
    std::vector<std::string> Written;
};

// Analyses the record (AnalyzeGroundMotion; AnalyzeFourierSpectrum alone when
// only the spectrum is chosen) and writes the chosen reports into `folder`. A record of fewer than
// two samples has no Fourier spectrum: its <base>_FAS.csv is refused (the parameters are still
// written).
GroundMotionExportResult ExportGroundMotionReports(
    SpectraEngine& engine, const TimeHistory& record, const AnalysisSettings& settings,
    const GroundMotionSettings& measureSettings, GroundMotionReportChoice choice,
    const std::string& softwareEdition, const ReportDate& date, const std::string& folder,
    ReportFileSystem& fileSystem = DefaultReportFileSystem());

// The same from an analysis already made (the page's).
GroundMotionExportResult
WriteGroundMotionReports(const TimeHistory& record, const GroundMotionAnalysis& analysis,
                         GroundMotionReportChoice choice, const std::string& softwareEdition,
                         const ReportDate& date, const std::string& folder,
                         ReportFileSystem& fileSystem = DefaultReportFileSystem());
