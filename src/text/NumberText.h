#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one module through which numbers become text and text becomes numbers.
// Every function takes the decimal separator; the windows read it once from the
// user's locale, the reports always use '.'.

// Exactly `decimals` digits after the separator ("0.00000" is FormatFixed(v, 5)),
// correctly rounded from the binary value (exact halves away from zero), at
// least one digit before the separator, no thousands separator. A value that
// rounds to zero is written without a minus sign.
std::string FormatFixed(double value, int decimals, char decimalSeparator = '.');

// At most `maxDecimals` digits ("0.###" is FormatUpTo(v, 3)): trailing zeros and
// a bare separator are dropped.
std::string FormatUpTo(double value, int maxDecimals, char decimalSeparator = '.');

// General form with up to 15 significant digits, as written back into edit
// fields and into messages: 0.02 -> "0.02", 6 -> "6", 980 -> "980";
// exponent form (1E-6, 1E15) outside 0.00001 <= |v| < 1E15.
std::string FormatGeneral(double value, char decimalSeparator = '.');

// FormatGeneral, or 17 significant digits where its 15 would not read back as
// the same value: what a field shows of a value that must read back as itself
// (a period listed next to one that differs only in the 16th digit, T_L equal
// to S_D1 / S_DS).
std::string FormatReadBack(double value, char decimalSeparator = '.');

// `significantDigits` (1 to 17) significant digits, correctly rounded, trailing
// zeros dropped; fixed form while the rounded value's decimal exponent lies in
// lowestFixedExponent <= e < fixedExponentLimit, exponent form ("1.5E-6")
// otherwise. FormatGeneral is FormatSignificant(value, 15, -5, 15).
std::string FormatSignificant(double value, int significantDigits, int lowestFixedExponent,
                              int fixedExponentLimit, char decimalSeparator = '.');

// An axis or grid line label for `value` on ticks `step` apart (for a tick of a
// logarithmic axis, the value itself): the value with as many decimals as the
// step needs (at most 12), trailing zeros dropped, so that a value computed a
// rounding away from its tick reads as the tick ("0.02", "1000", "0.5"); a
// value closer to zero than a millionth of the step is "0" (never
// "-2.77556e-17"). Values of 1E15 and more in magnitude, steps below 1E-12 and
// a step of 0 or not finite fall back to FormatGeneral.
std::string FormatTickLabel(double value, double step, char decimalSeparator = '.');

// Strict conversion: optional sign, digits with an optional separator and
// fraction, optional exponent (E or e, optional sign, digits). Nothing else:
// no blanks, "inf", "nan", hex, thousands separators, nor values that overflow.
std::optional<double> ParseNumber(std::string_view text, char decimalSeparator = '.');

// ParseNumber with the user's decimal separator and, failing that, with '.':
// what a user types into a number field or finds in a record file. '.' is the
// separator of almost every record file in circulation, of comma-delimited ones
// always, and of the texts the program suggests itself ("0.01").
std::optional<double> ParseUserNumber(std::string_view text, char decimalSeparator);

// The message for a typed text that is not a number:
// "<text>" is not a valid floating number!
std::string NotAValidFloatingNumber(std::string_view text);
