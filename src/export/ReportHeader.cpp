/*
 * Produces the header lines shared by every CSV report, and the file names and paths the reports
 * are written to. AddReportHeader and AddPairReportHeader both start with the same five opening
 * lines. They then add the source-file line and the baseline-correction line, for one record or
 * for a pair. File names are the record name minus its last extension plus a suffix per report
 * type, and JoinReportPath places them in a folder.
 */
#include "export/ReportHeader.h"

#include "processing/RecordProcessing.h"

#include <cstdio>
#include <ctime>

// Uses the local calendar date; if localtime_r fails, a default-constructed ReportDate is
// returned.
ReportDate TodayReportDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return ReportDate{};
    }
    // tm_year counts years since 1900 and tm_mon counts months from 0, hence the offsets.
    return ReportDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string FormatReportDate(const ReportDate& date) {
    char buffer[32];
    // Each field is zero-padded to widths 4, 2 and 2, giving a fixed-width YYYYMMDD text.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.Year, date.Month, date.Day);
    return buffer;
}

std::string BaselineCorrectionLine(const TimeHistory& record) {
    std::string line = "Baseline Correction Type: ";
    // An uncorrected record reports no correction, whatever its correction type.
    if (!record.IsCorrected()) {
        line += "No Baseline Correction";
    } else if (record.GetCorrectionType() ==
               static_cast<std::int32_t>(BaselineCorrection::Linear)) {
        line += "Linear";
    } else if (record.GetCorrectionType() ==
               static_cast<std::int32_t>(BaselineCorrection::Processed)) {
        // A processed record spells out its processing chain, which DescribeProcessingChain builds
        // from the steps and the record's time step.
        line += "Processed: " + DescribeProcessingChain(record.GetProcessing(), record.GetDt());
    } else {
        // Any correction type other than Linear or Processed is reported as Parabolic.
        line += "Parabolic";
    }
    return line;
}

// CR and LF become the two-character texts "\r" and "\n", so a name cannot split a header line:
// "a" LF "b" becomes a, backslash, n, b.
std::string OneLineName(const std::string& name) {
    std::string line;
    line.reserve(name.size());
    for (const char c : name) {
        if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

namespace {

// Lines 1 to 5, the same in every report.
void AddReportOpening(ReportLines& lines, const std::string& softwareEdition,
                      const ReportDate& date) {
    lines.Add(ReportGeneratorLine);
    lines.Add(ReportNoticeLine);
    lines.Add("Software Edition: " + softwareEdition);
    lines.Add("");
    lines.Add("Report Time: " + FormatReportDate(date));
}

} // namespace

void AddReportHeader(ReportLines& lines, const TimeHistory& record,
                     const std::string& softwareEdition, const ReportDate& date) {
    AddReportOpening(lines, softwareEdition, date);
    lines.Add("Acceleration TimeHistory SourceFile: " + OneLineName(record.GetName()));
    lines.Add(BaselineCorrectionLine(record));
}

void AddPairReportHeader(ReportLines& lines, const TimeHistory& first, const TimeHistory& second,
                         const std::string& sourceNote, const std::string& softwareEdition,
                         const ReportDate& date) {
    AddReportOpening(lines, softwareEdition, date);
    std::string source = "Acceleration TimeHistory SourceFile: " + OneLineName(first.GetName()) +
                         " & " + OneLineName(second.GetName());
    // The note is added in parentheses only when it is non-empty.
    if (!sourceNote.empty()) {
        source += " (" + OneLineName(sourceNote) + ")";
    }
    lines.Add(source);
    const std::string firstCorrection = BaselineCorrectionLine(first);
    const std::string secondCorrection = BaselineCorrectionLine(second);
    // Matching corrections are shown once. Otherwise the second one's text, without its prefix, is
    // joined after " & ", as in "Baseline Correction Type: Linear & Parabolic".
    if (firstCorrection == secondCorrection) {
        lines.Add(firstCorrection);
    } else {
        const std::string prefix = "Baseline Correction Type: ";
        lines.Add(firstCorrection + " & " + secondCorrection.substr(prefix.size()));
    }
}

std::string ReportBaseName(const std::string& recordName) {
    // Only the last dot is cut, so "a.b.txt" gives "a.b"; a name without a dot is kept whole.
    const std::size_t dot = recordName.rfind('.');
    return dot == std::string::npos ? recordName : recordName.substr(0, dot);
}

std::string TimeHistoryReportFileName(const std::string& recordName) {
    return ReportBaseName(recordName) + "_TH.csv";
}

std::string SpectraReportFileName(const std::string& recordName) {
    return ReportBaseName(recordName) + "_RS.csv";
}

std::string GroundMotionReportFileName(const std::string& recordName) {
    return ReportBaseName(recordName) + "_GM.csv";
}

std::string FourierSpectrumReportFileName(const std::string& recordName) {
    return ReportBaseName(recordName) + "_FAS.csv";
}

std::string RotDReportFileName(const std::string& recordName) {
    return ReportBaseName(recordName) + "_RotD.csv";
}

std::string JoinReportPath(const std::string& folder, const std::string& fileName) {
    // An empty folder yields the bare file name; a trailing slash is not doubled, so "out/" and
    // "x_GM.csv" give "out/x_GM.csv".
    if (folder.empty()) {
        return fileName;
    }
    if (folder.back() == '/') {
        return folder + fileName;
    }
    return folder + "/" + fileName;
}
