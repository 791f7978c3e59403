#pragma once

#include "import/TextLines.h"
#include "spectra/TargetSpectrum.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A target spectrum file: two numbers a row, the period (s) and the PSA (g),
// '.' the decimal separator, separated by blanks, tabs, ',' or ';'. Blank
// lines and lines starting with '#' are skipped, and so is a first row whose
// first field is a word (a header: it starts with neither a digit, a sign nor
// '.'). Periods strictly ascending, every
// value a positive number, at least two rows. Returns the table (Name empty)
// or the message of the first fault, "line N: ..." quoting the line's text.
std::variant<TabulatedTarget, std::string> ParseTargetLines(const TextLines& lines);

// The file's table named by the file's name, or the message: LoadTextLines'
// when the file cannot be read, else the file's name, ": " and
// ParseTargetLines'.
std::variant<TabulatedTarget, std::string> ReadTargetFile(const std::string& path);

// The command line's target: a code shape in its compact form (ParseCodeTarget:
// "asce7:SDS,SD1,TL", "ec8:TYPE,GROUND,AG[,IMPORTANCE[,DAMPING%]]"), or else
// the path of a target file.
std::variant<TargetSpectrum, std::string> ReadTargetArgument(const std::string& text);

// What the "Target Spectrum" dialog chooses: a target or none, and the period
// range (s) over which each record's scale factor is fitted.
enum class TargetKind { None = 0, File = 1, Asce7 = 2, Eurocode8 = 3 };

struct TargetChoice {
    std::optional<TargetSpectrum> Target;
    std::string File;         // the path a tabulated target was read from
    double FirstPeriod = 0.1; // s
    double LastPeriod = 3.0;  // s
};

// The dialog's fields, in the order of the form.
enum class TargetField {
    File,
    Sds,
    Sd1,
    Tl,
    Type,
    Ground,
    Ag,
    Importance,
    Damping,
    FirstPeriod,
    LastPeriod
};

struct TargetTexts {
    TargetKind Kind = TargetKind::None;
    std::string File;
    std::string Sds = "1";
    std::string Sd1 = "0.6";
    std::string Tl = "8";
    int Type = 1;      // 1 or 2
    char Ground = 'B'; // 'A' ... 'E'
    std::string Ag = "0.3";
    std::string Importance = "1";
    std::string Damping = "5";
    std::string FirstPeriod = "0.1";
    std::string LastPeriod = "3";
};

struct TargetFailure {
    std::string Message;
    TargetField Field;
};

// The texts that show `choice` (numbers in general form, with 17 digits where
// 15 would not read back as the same number: T_L equal to T_S read back a
// little shorter would be refused); the fields of the kinds not chosen keep
// their defaults.
TargetTexts TargetChoiceTexts(const TargetChoice& choice, char decimalSeparator = '.');

// "OK": the fields of the chosen kind, then the range, checked in the form's
// order; a file is read (ReadTargetFile). Returns the choice or the first
// failure. With None only the range is read.
std::variant<TargetChoice, TargetFailure> ReadTargetTexts(const TargetTexts& texts,
                                                          char decimalSeparator = '.');
