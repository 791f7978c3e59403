#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A target spectrum drawn over the records' spectra: pseudo-acceleration (g)
// against period (s), from a table of points or from one of two code shapes.

// Points read from a two-column file: Periods strictly ascending, every
// period and PSA a positive finite number, at least two points.
struct TabulatedTarget {
    std::string Name;            // the file's name, for the legend
    std::vector<double> Periods; // s
    std::vector<double> Psa;     // g
};

// The ASCE 7 design response spectrum from S_DS, S_D1 (g) and T_L (s), with
// T_0 = 0.2 S_D1 / S_DS and T_S = S_D1 / S_DS: S_DS (0.4 + 0.6 T / T_0) below
// T_0, S_DS up to T_S, S_D1 / T up to T_L, S_D1 T_L / T² beyond.
struct Asce7Target {
    double Sds = 1.0; // g
    double Sd1 = 0.6; // g
    double Tl = 8.0;  // s
};

// The Eurocode 8 horizontal elastic response spectrum: Type 1 or 2, ground
// type 'A' to 'E', a_g (g), the importance factor γ_I (the design ground
// acceleration is a_g γ_I) and the viscous damping ξ in percent, from which
// η = sqrt(10 / (5 + ξ)), at least 0.55 (ξ = 5 % gives η = 1). The shape's
// last branch, a_g S η 2.5 T_C T_D / T², is kept beyond 4 s.
struct Eurocode8Target {
    int Type = 1;      // 1 or 2
    char Ground = 'B'; // 'A' ... 'E'
    double Ag = 0.3;   // g
    double Importance = 1.0;
    double Damping = 5.0; // %
};

using TargetSpectrum = std::variant<TabulatedTarget, Asce7Target, Eurocode8Target>;

// S, T_B, T_C and T_D (s) of an Eurocode 8 spectrum type and ground type
// (Tables 3.2 and 3.3 of EN 1998-1); nullopt for a type or ground outside them.
struct Eurocode8Corners {
    double S;
    double TB;
    double TC;
    double TD;
};
std::optional<Eurocode8Corners> Eurocode8Parameters(int type, char ground);

// η of a viscous damping ratio in percent: sqrt(10 / (5 + ξ)), at least 0.55.
double Eurocode8DampingCorrection(double dampingPercent);

// The parameter a refusal is about (Points: the table of a file).
enum class TargetParameter { Points, Sds, Sd1, Tl, Type, Ground, Ag, Importance, Damping };

struct TargetRefusal {
    std::string Message;
    TargetParameter Parameter;
};

// The first parameter out of range, with the message for the user; nullopt
// when the target can be evaluated. T_L shorter than T_S is refused (the
// ASCE 7 shape would jump up again at T_L).
std::optional<TargetRefusal> CheckTargetSpectrum(const TargetSpectrum& target,
                                                 char decimalSeparator = '.');

// The target's PSA (g) at `period` (s): the code shapes at every period >= 0;
// a table between its first and last period, interpolated linearly in
// log(period) - log(PSA), and nowhere else (never extrapolated). nullopt where
// the target is undefined. Needs a target that passed CheckTargetSpectrum.
std::optional<double> TargetPsa(const TargetSpectrum& target, double period);

// The legend's text: "ASCE 7 (SDS 1, SD1 0.6, TL 8)", "EC8 Type 1, ground B
// (ag 0.3 g)" (with ", importance 1.2" and ", damping 10%" when they are not
// 1 and 5), "Target: file.txt".
std::string TargetTitle(const TargetSpectrum& target, char decimalSeparator = '.');

// A code shape in the compact form of the command line, '.' the decimal
// separator and ',' between the numbers: "asce7:SDS,SD1,TL" or
// "ec8:TYPE,GROUND,AG[,IMPORTANCE[,DAMPING%]]" ("ec8:1,B,0.3"); the prefix in
// any case. Returns the checked target or a message. A text with neither
// prefix is no code shape: nullopt (the caller takes it as a file).
std::optional<std::variant<TargetSpectrum, std::string>> ParseCodeTarget(std::string_view text);

// The amplitude scale factor of a record's spectrum to a target over the
// periods firstPeriod ... lastPeriod (s, both included): the f minimising
// Σ (ln(f PSA_i) - ln(target_i))², that is ln f = mean(ln target_i - ln PSA_i),
// over the periods i of the grid inside the range where the record's PSA and
// the target are both defined and greater than zero. Points counts them.
struct ScaleFit {
    double Factor = 1.0;
    std::size_t Points = 0;
};

// The range of the scale factor: nullopt when 0 < firstPeriod <= lastPeriod,
// else the message.
std::optional<std::string> CheckScaleRange(double firstPeriod, double lastPeriod,
                                           char decimalSeparator = '.');

// The fit, or the message when the range is refused or no period of it is
// usable. `periods` and `psa` are read up to the shorter of the two.
std::variant<ScaleFit, std::string> FitScaleFactor(const std::vector<double>& periods,
                                                   const std::vector<double>& psa,
                                                   const TargetSpectrum& target, double firstPeriod,
                                                   double lastPeriod, char decimalSeparator = '.');

// A target drawn as a curve, in the three quantities it has: PSA (g), SD =
// PSA g / ω² (cm) and PSV = ω SD (cm/s), with the spectra's own ω and gravity
// in cm/s². Periods from `low` to `high` (0 < low < high) evenly spaced on a
// logarithmic scale, `intervals` of them, so that the shape's corners show on
// either scale; the code shapes also at the period 0 (SD = PSV = 0 there). Only
// where the target is defined; empty for a range out of order.
struct TargetCurve {
    std::vector<double> Periods; // s
    std::vector<double> Psa;     // g
    std::vector<double> Sd;      // cm
    std::vector<double> Psv;     // cm/s
};
TargetCurve SampleTargetSpectrum(const TargetSpectrum& target, double low, double high,
                                 int intervals, double gravity);
