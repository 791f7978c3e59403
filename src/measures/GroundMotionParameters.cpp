/*
 * Measures a record's ground motion and returns either the parameters or a refusal message.
 * CheckGroundMotionSettings and CheckMeasurable guard every entry point. MeasureSeries computes
 * the time-domain parameters from the series the record marks as current. MeasureTimeHistory stops
 * there, while AnalyzeGroundMotion adds spectral measures and the Fourier spectrum from
 * AnalyzeFourierSpectrum. Both end by refusing the whole result if any checked value is not
 * finite; a measure that is undefined is left empty with a note.
 */
#include "measures/GroundMotionParameters.h"

#include "measures/AriasIntensity.h"
#include "measures/BracketedDuration.h"
#include "measures/CumulativeVelocity.h"
#include "measures/KonnoOhmachi.h"
#include "measures/PeakMotion.h"
#include "spectra/SpectraAnalysis.h"

#include <cmath>
#include <cstddef>

std::optional<std::string> CheckGroundMotionSettings(const GroundMotionSettings& settings) {
    // !(x > 0) also rejects NaN; infinity passes that test and is caught by isfinite.
    if (!(settings.BracketThreshold > 0) || !std::isfinite(settings.BracketThreshold)) {
        return std::string("The bracketed duration threshold must be a number greater than 0 g!");
    }
    // Written as a negated <=, the upper test also rejects NaN, and infinity fails it as well.
    if (!(settings.SmoothingB > 0) || !(settings.SmoothingB <= MaxSmoothingB)) {
        return std::string("The Konno-Ohmachi smoothing b must be a number greater than 0 and at "
                           "most 1000!");
    }
    return std::nullopt;
}

namespace {

// Only Refusal is set; the parameters and spectrum keep their defaults.
GroundMotionAnalysis Refused(std::string message) {
    GroundMotionAnalysis analysis;
    analysis.Refusal = std::move(message);
    return analysis;
}

// An empty optional passes, because a measure left undefined carries a note instead of a value.
bool IsFiniteOrEmpty(const std::optional<double>& value) {
    return !value || std::isfinite(*value);
}

// The refusal of a record or settings that cannot be measured, or nullopt.
std::optional<std::string> CheckMeasurable(const TimeHistory& record,
                                           const GroundMotionSettings& measureSettings) {
    // Settings are checked before the record, so bad settings are refused even for a good record.
    if (std::optional<std::string> refusal = CheckGroundMotionSettings(measureSettings)) {
        return refusal;
    }
    const std::string name = record.GetName();
    const bool corrected = record.IsCorrected();
    // The corrected series are used whenever the record says it is corrected, the raw ones
    // otherwise. MeasureSeries picks in the same way and must stay in step with this.
    const DOUBLEVECTOR& acceleration = record.GetAccelerationSeries(corrected);
    const DOUBLEVECTOR& velocity = corrected ? record.GetCorrectedVelocity() : record.GetVelocity();
    const DOUBLEVECTOR& displacement =
        corrected ? record.GetCorrectedDisplacement() : record.GetDisplacement();
    const double dt = record.GetDt();
    if (acceleration.empty()) {
        return "The record " + name +
               " has no samples: its ground-motion parameters are not "
               "computed!";
    }
    if (!(dt > 0) || !std::isfinite(dt)) {
        return "The time step of the record " + name +
               " is not a number greater than 0: its ground-motion parameters are not computed!";
    }
    // Velocity or displacement of a different length from the acceleration means no integration
    // has filled them.
    if (velocity.size() != acceleration.size() || displacement.size() != acceleration.size()) {
        return "The record " + name +
               " has not been integrated: its ground-motion parameters "
               "are not computed!";
    }
    if (!AllFinite(acceleration) || !AllFinite(velocity) || !AllFinite(displacement)) {
        return "The record " + name +
               " holds values that are not finite numbers: its "
               "ground-motion parameters are not computed!";
    }
    return std::nullopt;
}

} // namespace

FourierSpectrumAnalysis AnalyzeFourierSpectrum(const TimeHistory& record, double gravity,
                                               const GroundMotionSettings& measureSettings) {
    FourierSpectrumAnalysis analysis;
    if (std::optional<std::string> refusal = CheckMeasurable(record, measureSettings)) {
        analysis.Refusal = refusal;
        return analysis;
    }
    analysis.Spectrum = ComputeFourierSpectrum(record.GetAccelerationSeries(record.IsCorrected()),
                                               record.GetDt(), gravity);
    // Smoothed is filled here, because ComputeFourierSpectrum leaves it empty.
    analysis.Spectrum.Smoothed = SmoothKonnoOhmachi(
        analysis.Spectrum.Frequencies, analysis.Spectrum.Amplitudes, measureSettings.SmoothingB);
    // A non-finite amplitude clears the whole spectrum, so no partial spectrum goes out with the
    // refusal.
    if (!AllFinite(analysis.Spectrum.Amplitudes) || !AllFinite(analysis.Spectrum.Smoothed)) {
        analysis.Spectrum = {};
        analysis.Refusal = "The Fourier spectrum of the record " + record.GetName() +
                           " is not a finite number: it is not computed!";
    }
    return analysis;
}

namespace {

// The parameters of the series alone, not yet checked for finite values.
GroundMotionAnalysis MeasureSeries(const TimeHistory& record, double gravity,
                                   const GroundMotionSettings& measureSettings) {
    if (std::optional<std::string> refusal = CheckMeasurable(record, measureSettings)) {
        return Refused(*refusal);
    }
    const std::string name = record.GetName();
    const bool corrected = record.IsCorrected();
    const DOUBLEVECTOR& acceleration = record.GetAccelerationSeries(corrected);
    const DOUBLEVECTOR& velocity = corrected ? record.GetCorrectedVelocity() : record.GetVelocity();
    const DOUBLEVECTOR& displacement =
        corrected ? record.GetCorrectedDisplacement() : record.GetDisplacement();
    const double dt = record.GetDt();

    GroundMotionAnalysis analysis;
    GroundMotionParameters& p = analysis.Parameters;
    p.Dt = dt;
    // The Value and Time from FindSeriesPeak go into the paired fields of each peak.
    const SeriesPeak pga = FindSeriesPeak(acceleration, dt);
    const SeriesPeak pgv = FindSeriesPeak(velocity, dt);
    const SeriesPeak pgd = FindSeriesPeak(displacement, dt);
    p.PGA = pga.Value;
    p.TimeOfPGA = pga.Time;
    p.PGV = pgv.Value;
    p.TimeOfPGV = pgv.Time;
    p.PGD = pgd.Value;
    p.TimeOfPGD = pgd.Time;

    const DOUBLEVECTOR cumulative = CumulativeSquaredAcceleration(acceleration, dt);
    // back() needs a non-empty series, which CheckMeasurable guarantees; this entry is the
    // integral over the whole record.
    const double squaredIntegral = cumulative.back(); // g² s
    p.AriasIntensity = AriasIntensityFromIntegral(squaredIntegral, gravity);
    p.Husid = HusidFunction(cumulative);
    // Durations are missing only when Husid is empty, meaning the total is not greater than 0.
    // Otherwise HusidFunction sets the last entry to 1, so every level is reached.
    if (const std::optional<SignificantDurations> durations =
            FindSignificantDurations(p.Husid, dt)) {
        p.Time5 = durations->Time5;
        p.Time75 = durations->Time75;
        p.Time95 = durations->Time95;
        p.D5_75 = durations->D5_75();
        p.D5_95 = durations->D5_95();
        // This can still be empty, without a note, when D5-95 is 0.
        p.RmsAcceleration = RmsAccelerationOverD5_95(squaredIntegral, durations->D5_95());
    } else {
        p.Notes.push_back("The Arias intensity of " + name +
                          " is 0: Significant Duration D5-75, Significant Duration D5-95 and RMS "
                          "Acceleration are undefined and left empty.");
    }
    // CAV, CAV5 and the bracketed duration need no energy, so they are set in either case.
    p.CAV = CumulativeAbsoluteVelocity(acceleration, dt, gravity);
    p.CAV5 = CumulativeAbsoluteVelocity5(acceleration, dt, gravity);
    p.BracketedDuration = BracketedDuration(acceleration, dt, measureSettings.BracketThreshold);
    return analysis;
}

} // namespace

GroundMotionAnalysis MeasureTimeHistory(const TimeHistory& record, double gravity,
                                        const GroundMotionSettings& measureSettings) {
    // Spectral measures are never computed here; their rows stay empty and pass IsFiniteOrEmpty.
    GroundMotionAnalysis analysis = MeasureSeries(record, gravity, measureSettings);
    if (analysis.Refusal) {
        return analysis;
    }
    bool finite = AllFinite(analysis.Parameters.Husid);
    // Going through GroundMotionRows checks every parameter it lists, so a parameter added there
    // is checked here too.
    for (const GroundMotionRow& row : GroundMotionRows(analysis.Parameters)) {
        finite = finite && IsFiniteOrEmpty(row.Value);
    }
    if (!finite) {
        return Refused("A ground-motion parameter of the record " + record.GetName() +
                       " is not a finite number: its parameters are not computed!");
    }
    return analysis;
}

GroundMotionAnalysis AnalyzeGroundMotion(SpectraEngine& engine, const TimeHistory& record,
                                         const AnalysisSettings& settings,
                                         const GroundMotionSettings& measureSettings) {
    // The time-domain part is shared with MeasureTimeHistory; a refusal there ends the analysis
    // before any spectral work.
    GroundMotionAnalysis analysis = MeasureSeries(record, settings.Gravity, measureSettings);
    if (analysis.Refusal) {
        return analysis;
    }
    const std::string name = record.GetName();
    const DOUBLEVECTOR& acceleration = record.GetAccelerationSeries(record.IsCorrected());
    const double dt = record.GetDt();
    const double gravity = settings.Gravity;
    GroundMotionParameters& p = analysis.Parameters;

    const SpectralMeasuresResult spectral =
        ComputeSpectralMeasures(engine, acceleration, dt, settings);
    // The engine's error text is wrapped into the refusal message, which ends with "!".
    if (spectral.Error) {
        return Refused("The spectrum measures of the record " + name +
                       " are not computed: " + *spectral.Error + "!");
    }
    p.SpectrumIntensity = spectral.Measures.SpectrumIntensity;
    p.PredominantPeriod = spectral.Measures.PredominantPeriod;
    if (!p.PredominantPeriod) {
        p.Notes.push_back("Every 5 % pseudo-acceleration of " + name +
                          " is 0: Predominant Period is undefined and left empty.");
    }

    // A refusal from this call, whether from the same checks or from a non-finite spectrum,
    // replaces everything computed so far.
    FourierSpectrumAnalysis fourier = AnalyzeFourierSpectrum(record, gravity, measureSettings);
    if (fourier.Refusal) {
        return Refused(*fourier.Refusal);
    }
    analysis.Spectrum = std::move(fourier.Spectrum);
    // Computed from the unsmoothed amplitudes.
    p.MeanPeriod = MeanPeriod(analysis.Spectrum);
    if (!p.MeanPeriod) {
        p.Notes.push_back("The Fourier spectrum of " + name +
                          " has no amplitude between 0.25 and 20 Hz: Mean Period is undefined "
                          "and left empty.");
    }

    // Every row, the Husid function and both spectrum series must be finite; a single bad value
    // refuses the whole analysis rather than leaving some parameters out.
    bool finite = true;
    for (const GroundMotionRow& row : GroundMotionRows(p)) {
        finite = finite && IsFiniteOrEmpty(row.Value);
    }
    finite = finite && AllFinite(p.Husid) && AllFinite(analysis.Spectrum.Amplitudes) &&
             AllFinite(analysis.Spectrum.Smoothed);
    if (!finite) {
        return Refused("A ground-motion parameter of the record " + name +
                       " is not a finite number: its parameters are not computed!");
    }
    return analysis;
}

// The order here is the order of the rows, each with its unit text. The finite checks above see
// only the parameters listed here; Time5, Time75, Time95 and Dt are not among them.
std::vector<GroundMotionRow> GroundMotionRows(const GroundMotionParameters& p) {
    return {
        {"PGA", p.PGA, "g"},
        {"Time of PGA", p.TimeOfPGA, "sec"},
        {"PGV", p.PGV, "cm/sec"},
        {"Time of PGV", p.TimeOfPGV, "sec"},
        {"PGD", p.PGD, "cm"},
        {"Time of PGD", p.TimeOfPGD, "sec"},
        {"Arias Intensity", p.AriasIntensity, "m/sec"},
        {"Significant Duration D5-75", p.D5_75, "sec"},
        {"Significant Duration D5-95", p.D5_95, "sec"},
        {"CAV", p.CAV, "cm/sec"},
        {"CAV5", p.CAV5, "cm/sec"},
        {"Bracketed Duration", p.BracketedDuration, "sec"},
        {"RMS Acceleration", p.RmsAcceleration, "g"},
        {"Housner Spectrum Intensity", p.SpectrumIntensity, "cm"},
        {"Predominant Period", p.PredominantPeriod, "sec"},
        {"Mean Period", p.MeanPeriod, "sec"},
    };
}
