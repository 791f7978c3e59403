#pragma once

#include "measures/FourierSpectrum.h"
#include "measures/SpectrumIntensity.h"
#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/SpectraEngine.h"

#include <optional>
#include <string>
#include <vector>

// The settings of the ground-motion parameters besides the analysis settings.
struct GroundMotionSettings {
    double BracketThreshold = 0.05; // g
    double SmoothingB = 40;         // Konno-Ohmachi b
};

// The message for a threshold <= 0 or a b outside (0, MaxSmoothingB], or nullopt.
std::optional<std::string> CheckGroundMotionSettings(const GroundMotionSettings& settings);

// The parameters of one record, computed from the series the spectra analysis
// uses (the corrected ones when the record is corrected). A value that is
// undefined for the record (durations without energy, ...) is nullopt, and
// Notes says why.
struct GroundMotionParameters {
    double PGA = 0;                          // g
    double TimeOfPGA = 0;                    // s
    double PGV = 0;                          // cm/s
    double TimeOfPGV = 0;                    // s
    double PGD = 0;                          // cm
    double TimeOfPGD = 0;                    // s
    double AriasIntensity = 0;               // m/s
    std::optional<double> D5_75;             // s
    std::optional<double> D5_95;             // s
    double CAV = 0;                          // cm/s
    double CAV5 = 0;                         // cm/s
    double BracketedDuration = 0;            // s
    std::optional<double> RmsAcceleration;   // g
    double SpectrumIntensity = 0;            // cm
    std::optional<double> PredominantPeriod; // s
    std::optional<double> MeanPeriod;        // s

    // The Husid function, one value per sample (empty without energy), and the
    // times of its 5 %, 75 % and 95 % crossings.
    DOUBLEVECTOR Husid;
    std::optional<double> Time5, Time75, Time95; // s
    double Dt = 0;                               // s, of the Husid function

    std::vector<std::string> Notes;
};

// Everything the page and the two reports show for one record.
struct GroundMotionAnalysis {
    GroundMotionParameters Parameters;
    FourierSpectrum Spectrum; // Smoothed filled
    // Set when nothing could be computed; the rest is then empty.
    std::optional<std::string> Refusal;
};

// The parameters that come from the series alone: the peaks and their times,
// the Arias intensity with the Husid function and the durations, CAV, CAV5,
// the bracketed duration and the RMS acceleration; the gravity in cm/s². The
// spectrum intensity, the predominant and the mean period stay 0 or empty, the
// Fourier spectrum empty. Refused as AnalyzeGroundMotion refuses the record.
GroundMotionAnalysis MeasureTimeHistory(const TimeHistory& record, double gravity,
                                        const GroundMotionSettings& measureSettings);

// Computes the parameters and the smoothed Fourier spectrum of `record`.
// Refused, with a message naming the record: invalid settings, a record
// without samples or with a time step that is not a positive finite number, a
// record whose velocity and displacement have not been integrated, values or
// results that are not finite numbers.
GroundMotionAnalysis AnalyzeGroundMotion(SpectraEngine& engine, const TimeHistory& record,
                                         const AnalysisSettings& settings,
                                         const GroundMotionSettings& measureSettings);

// The smoothed Fourier spectrum alone (for its report), refused as
// AnalyzeGroundMotion refuses; the gravity in cm/s².
struct FourierSpectrumAnalysis {
    FourierSpectrum Spectrum; // Smoothed filled
    std::optional<std::string> Refusal;
};
FourierSpectrumAnalysis AnalyzeFourierSpectrum(const TimeHistory& record, double gravity,
                                               const GroundMotionSettings& measureSettings);

// One row of the parameter table: name, value (nullopt: undefined), unit.
struct GroundMotionRow {
    const char* Name;
    std::optional<double> Value;
    const char* Unit;
};

// The sixteen rows in the order of the table and the report.
std::vector<GroundMotionRow> GroundMotionRows(const GroundMotionParameters& parameters);
