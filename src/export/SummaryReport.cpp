/*
 * Produces one line of a summary CSV per record: the ground-motion measures from
 * MeasureTimeHistory, then PSA at the fixed SummaryPeriods for a single damping ratio.
 * SummaryColumnHeader and BuildSummaryRow both walk SummaryPeriods in the same order, so header
 * and rows line up column for column. Text fields pass through SummaryTextField, so names holding
 * commas or quotes stay in one CSV cell. A row gets a Refusal instead of a Line when either the
 * measurement or the spectra analysis refuses.
 */
#include "export/SummaryReport.h"

#include "export/GroundMotionReport.h"
#include "export/ReportHeader.h"
#include "spectra/SpectraAnalysis.h"
#include "text/NumberText.h"

#include <cstddef>

// The function-local static builds the list once and returns the same reference on every call.
const DOUBLEVECTOR& SummaryPeriods() {
    static const DOUBLEVECTOR periods = {0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.3, 0.5,
                                         0.75, 1,    1.5,  2,    3,     4,   5,    7.5, 10};
    return periods;
}

std::string SummaryColumnHeader(double dampingRatio) {
    std::string header = "Record,File,Format,Station,Component,Time Step[sec],Samples,PGA[g],"
                         "PGV[cm/sec],PGD[cm],Arias Intensity[m/sec],Significant Duration "
                         "D5-75[sec],Significant Duration D5-95[sec],CAV[cm/sec]";
    const std::string damping = FormatUpTo(dampingRatio * 100, 3, '.');
    for (const double period : SummaryPeriods()) {
        header += ",PSA T=" + FormatUpTo(period, 3, '.') + "sec Damp.=" + damping + "%[g]";
    }
    return header;
}

// The text is first made one line, then quoted only if it holds a comma or a quote. Inner quotes
// are doubled, so ab"c becomes "ab""c".
std::string SummaryTextField(const std::string& text) {
    std::string line = OneLineName(text);
    if (line.find_first_of(",\"") == std::string::npos) {
        return line;
    }
    std::string quoted = "\"";
    for (const char c : line) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

namespace {

// An absent value still adds its comma, leaving an empty cell so the later columns keep their
// places.
void AppendValue(std::string& line, const std::optional<double>& value) {
    line += ',';
    if (value) {
        line += FormatMeasureValue(*value);
    }
}

} // namespace

SummaryRow BuildSummaryRow(SpectraEngine& engine, const TimeHistory& record,
                           const std::string& file, const AnalysisSettings& settings,
                           double dampingRatio, const GroundMotionSettings& measureSettings) {
    SummaryRow row;
    const GroundMotionAnalysis measured =
        MeasureTimeHistory(record, settings.Gravity, measureSettings);
    if (measured.Refusal) {
        row.Refusal = measured.Refusal;
        return row;
    }
    const GroundMotionParameters& p = measured.Parameters;

    // Period 0 first, as the spectra analysis takes its grid.
    DOUBLEVECTOR periods = {0.0};
    periods.insert(periods.end(), SummaryPeriods().begin(), SummaryPeriods().end());
    SpectraCurves curves;
    const SpectraOutcome outcome =
        ComputeSpectraCurves(engine, record, settings, {dampingRatio}, periods, curves);
    if (outcome.Refusal) {
        row.Refusal = outcome.Refusal;
        return row;
    }
    // Any per-period message refuses the whole row, with the first message as the reason. A PSA
    // set that is not exactly one curve, with no messages, gets a fixed text.
    if (!outcome.Messages.empty() || curves.PSA.size() != 1) {
        row.Refusal = outcome.Messages.empty() ? std::string("The spectra are not computed!")
                                               : outcome.Messages.front();
        return row;
    }

    const RecordInfo& info = record.GetInfo();
    std::string& line = row.Line;
    line = SummaryTextField(record.GetName());
    for (const std::string* text : {&file, &info.Format, &info.Station, &info.Component}) {
        line += ',';
        line += SummaryTextField(*text);
    }
    AppendValue(line, record.GetDt());
    line += ',';
    // The count uses the same series choice that BuildSpectraReport checks for emptiness.
    line += std::to_string(record.GetAccelerationSeries(record.IsCorrected()).size());
    // D5_75 and D5_95 are already optional and may be absent; the other five measures are wrapped
    // so that one loop writes all seven.
    for (const std::optional<double>& value :
         {std::optional<double>(p.PGA), std::optional<double>(p.PGV), std::optional<double>(p.PGD),
          std::optional<double>(p.AriasIntensity), p.D5_75, p.D5_95,
          std::optional<double>(p.CAV)}) {
        AppendValue(line, value);
    }
    // Starting at 1 skips the prepended zero period, so the 19 PSA cells match the 19 header
    // columns.
    for (std::size_t i = 1; i < periods.size(); ++i) {
        AppendValue(line, curves.PSA[0][i]);
    }
    // The note depends on D5_75 alone and covers both duration columns; it does not change the
    // finished line.
    if (!p.D5_75) {
        row.Notes.push_back("The Arias intensity of " + record.GetName() +
                            " is 0: Significant Duration D5-75 and D5-95 are undefined and left "
                            "empty.");
    }
    return row;
}
