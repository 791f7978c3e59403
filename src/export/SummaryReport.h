#pragma once

// The summary of a set of records (what engineers call a flatfile): one CSV
// row per record with what its file says (name, format, station, component),
// its time step and length, its ground-motion parameters and its
// pseudo-acceleration at a fixed list of periods. The rows of a whole database
// go into one file, to be sorted, filtered and joined in a spreadsheet or a
// script.

#include "measures/GroundMotionParameters.h"
#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/SpectraEngine.h"

#include <optional>
#include <string>
#include <vector>

// The periods of the pseudo-acceleration columns, s: 0.01 ... 10.
const DOUBLEVECTOR& SummaryPeriods();

// The header row: every column named with its unit; the damping ratio (e.g.
// 0.05) as the spectra report titles it ("Damp.=5%").
std::string SummaryColumnHeader(double dampingRatio);

// A text field of a row: quoted, with its quotes doubled, when it holds a
// comma or a quote; a CR or LF written as \r or \n, so the row stays one line.
std::string SummaryTextField(const std::string& text);

struct SummaryRow {
    std::string Line; // empty when refused
    std::optional<std::string> Refusal;
    // What the row leaves empty and why (a record without energy has no
    // durations), one sentence each; the row is complete without them.
    std::vector<std::string> Notes;
};

// The row of one record, from the series the spectra analysis uses (the
// corrected ones when the record is corrected); `file` is the path it was read
// from. Refused, with the message, when the record cannot be measured or
// analysed (the messages of the ground-motion parameters and of the spectra).
SummaryRow BuildSummaryRow(SpectraEngine& engine, const TimeHistory& record,
                           const std::string& file, const AnalysisSettings& settings,
                           double dampingRatio, const GroundMotionSettings& measureSettings);
