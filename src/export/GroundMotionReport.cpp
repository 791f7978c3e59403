/*
 * Formats and writes one record's ground-motion parameter report and its Fourier amplitude
 * spectrum report. ExportGroundMotionReports makes an analysis (the full one, or the Fourier part
 * alone when parameters are not chosen) and passes it to WriteGroundMotionReports. That function
 * writes each chosen report through BuildGroundMotionReport or BuildFourierSpectrumReport and
 * WriteReportFile. Both builders open with the shared seven-line header and format every number
 * with FormatMeasureValue. Writing stops at the first error, so the parameters file can exist
 * while the spectrum file does not.
 */
#include "export/GroundMotionReport.h"

#include "text/NumberText.h"

#include <cstddef>
#include <utility>

std::string FormatMeasureValue(double value) {
    // Six significant digits; the -4 and 7 are the exponent bounds outside which exponent form is
    // used.
    return FormatSignificant(value, 6, -4, 7, '.');
}

ReportLines BuildGroundMotionReport(const TimeHistory& record,
                                    const GroundMotionParameters& parameters,
                                    const std::string& softwareEdition, const ReportDate& date) {
    ReportLines lines;
    AddReportHeader(lines, record, softwareEdition, date);
    lines.Add(GroundMotionColumnHeader);
    // A row with no value keeps both commas, as in "name,,unit", so every line has three fields.
    for (const GroundMotionRow& row : GroundMotionRows(parameters)) {
        std::string line = row.Name;
        line += ',';
        if (row.Value) {
            line += FormatMeasureValue(*row.Value);
        }
        line += ',';
        line += row.Unit;
        lines.Add(line);
    }
    return lines;
}

ReportLines BuildFourierSpectrumReport(const TimeHistory& record, const FourierSpectrum& spectrum,
                                       const std::string& softwareEdition, const ReportDate& date) {
    ReportLines lines;
    AddReportHeader(lines, record, softwareEdition, date);
    lines.Add(FourierSpectrumColumnHeader);
    std::string line;
    // Amplitudes share the frequency index; the smoothed field is filled only while Smoothed has
    // entries, so past its end a line is "frequency,amplitude," with an empty third field.
    for (std::size_t k = 0; k < spectrum.Frequencies.size(); ++k) {
        line = FormatMeasureValue(spectrum.Frequencies[k]);
        line += ',';
        line += FormatMeasureValue(spectrum.Amplitudes[k]);
        line += ',';
        if (k < spectrum.Smoothed.size()) {
            line += FormatMeasureValue(spectrum.Smoothed[k]);
        }
        lines.Add(line);
    }
    return lines;
}

GroundMotionExportResult WriteGroundMotionReports(const TimeHistory& record,
                                                  const GroundMotionAnalysis& analysis,
                                                  GroundMotionReportChoice choice,
                                                  const std::string& softwareEdition,
                                                  const ReportDate& date, const std::string& folder,
                                                  ReportFileSystem& fileSystem) {
    GroundMotionExportResult result;
    // A refusal returns before any file is written, with Notes left empty.
    if (analysis.Refusal) {
        result.Error = analysis.Refusal;
        return result;
    }
    // Notes are copied before any write, so the caller gets them even when a write later fails.
    result.Notes = analysis.Parameters.Notes;
    if (choice.Parameters) {
        const std::string path =
            JoinReportPath(folder, GroundMotionReportFileName(record.GetName()));
        // On a write failure the function returns at once; Written then lists only the files
        // already in place.
        if (std::optional<std::string> error = WriteReportFile(
                path, BuildGroundMotionReport(record, analysis.Parameters, softwareEdition, date),
                fileSystem)) {
            result.Error = error;
            return result;
        }
        result.Written.push_back(path);
    }
    if (choice.Spectrum) {
        // An empty frequency list is taken to mean fewer than two samples. This error can follow a
        // parameters file that is already written and listed in Written.
        if (analysis.Spectrum.Frequencies.empty()) {
            result.Error = "The record " + record.GetName() +
                           " has fewer than two samples: it has no Fourier spectrum, and its " +
                           FourierSpectrumReportFileName(record.GetName()) + " is not written!";
            return result;
        }
        const std::string path =
            JoinReportPath(folder, FourierSpectrumReportFileName(record.GetName()));
        if (std::optional<std::string> error = WriteReportFile(
                path, BuildFourierSpectrumReport(record, analysis.Spectrum, softwareEdition, date),
                fileSystem)) {
            result.Error = error;
            return result;
        }
        result.Written.push_back(path);
    }
    return result;
}

GroundMotionExportResult ExportGroundMotionReports(
    SpectraEngine& engine, const TimeHistory& record, const AnalysisSettings& settings,
    const GroundMotionSettings& measureSettings, GroundMotionReportChoice choice,
    const std::string& softwareEdition, const ReportDate& date, const std::string& folder,
    ReportFileSystem& fileSystem) {
    GroundMotionAnalysis analysis;
    // When only the spectrum is chosen, Parameters stays default-constructed, so the Notes handed
    // back come from that default value.
    if (choice.Parameters) {
        analysis = AnalyzeGroundMotion(engine, record, settings, measureSettings);
    } else {
        // The spectrum alone needs no oscillator.
        FourierSpectrumAnalysis fourier =
            AnalyzeFourierSpectrum(record, settings.Gravity, measureSettings);
        // Only the spectrum and the refusal are carried into the analysis.
        analysis.Spectrum = std::move(fourier.Spectrum);
        analysis.Refusal = std::move(fourier.Refusal);
    }
    return WriteGroundMotionReports(record, analysis, choice, softwareEdition, date, folder,
                                    fileSystem);
}
