// vorsen-cli: batch reports on the same core as the desktop program.
//
//   vorsen-cli th [options] FILE...   writes <base>_TH.csv for each record
//   vorsen-cli rs [options] FILE...   writes <base>_RS.csv for each record
//   vorsen-cli cd [options] FILE...   writes <base>_CD.csv for each record
//   vorsen-cli gm [options] FILE...   writes <base>_GM.csv for each record
//   vorsen-cli fas [options] FILE...  writes <base>_FAS.csv for each record
//   vorsen-cli rotd [options] H1 H2... writes <base of H1>_RotD.csv for each pair
//   vorsen-cli summary [options] FILE... writes one CSV row per record
//
// The subcommands and their options are the table of cli/CommandLine. Options
// are checked by the same functions, with the same messages, as the program's
// dialogs; each file is imported, corrected and reported by the same core calls
// as in the program, so the reports are byte for byte those of the program
// (the report date aside). A file holding several components gives a report
// per component. Exit status: 0 when every file was reported, 1 when any file
// failed (or standard output could not be written), 2 for bad options.
//
// A batch goes on past each failure: a file that cannot be read or analysed
// (running out of memory included), a report name that an earlier file of the
// same call already wrote (refused, so no report is lost), a standard output
// that was closed or is full (SIGPIPE is ignored; the reports are still written).
// A record whose analysis would take more sub-steps than --max-work allows is
// refused before anything is computed, as a file that failed.

#include "cli/CommandLine.h"
#include "export/DuctilityReport.h"
#include "export/GroundMotionReport.h"
#include "export/ReportHeader.h"
#include "export/ReportWriter.h"
#include "export/RotDReport.h"
#include "export/SpectraReport.h"
#include "export/SummaryReport.h"
#include "export/TimeHistoryReport.h"
#include "import/RecordImport.h"
#include "processing/RecordProcessing.h"
#include "record/BaselineCorrection.h"
#include "spectra/SpectraEngine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

void PrintError(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

// Standard output: the names of the written reports. Its first failure is
// reported once; the run then ends with status 1.
class ReportNameOutput {
public:
    void Print(const std::string& line) {
        if (failed) {
            return;
        }
        if (std::fprintf(stdout, "%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
            Fail(errno);
        }
    }
    // Flushes and closes standard output; false when any write failed.
    bool Close() {
        if (!failed && std::fclose(stdout) != 0) {
            Fail(errno);
        }
        return !failed;
    }

private:
    void Fail(int error) {
        failed = true;
        std::fprintf(stderr, "vorsen-cli: cannot write to standard output: %s\n",
                     std::strerror(error));
    }
    bool failed = false;
};

// An analysis expected to take longer than this shows its progress.
constexpr double ProgressAfterSeconds = 3;

// "\rAnalysis: 42 %" on standard error twice a second while it lives, then the
// last percentage and a line break.
class ProgressLine {
public:
    ProgressLine(std::uint64_t work, const SpectraProgress& progress)
        : work(work), progress(progress), printer([this] { PrintUntilStopped(); }) {}
    ~ProgressLine() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
        }
        wake.notify_one();
        printer.join();
        Print();
        std::fputc('\n', stderr);
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void Print() const {
        const std::uint64_t done = std::min(progress.Done(), work);
        const auto percent =
            static_cast<int>(static_cast<double>(done) * 100 / static_cast<double>(work));
        std::fprintf(stderr, "\rAnalysis: %d %%", percent);
        std::fflush(stderr);
    }
    void PrintUntilStopped() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopped) {
            Print();
            wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopped; });
        }
    }

    const std::uint64_t work; // > 0
    const SpectraProgress& progress;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread printer; // last: starts once the rest is set
};

// The name of the report a subcommand writes for a record.
std::string ReportFileName(CliReport report, const std::string& recordName) {
    switch (report) {
    case CliReport::TimeHistory:
        return TimeHistoryReportFileName(recordName);
    case CliReport::Spectra:
        return SpectraReportFileName(recordName);
    case CliReport::Ductility:
        return DuctilityReportFileName(recordName);
    case CliReport::RotD:
        return RotDReportFileName(recordName);
    case CliReport::GroundMotion:
        return GroundMotionReportFileName(recordName);
    case CliReport::FourierSpectrum:
        return FourierSpectrumReportFileName(recordName);
    case CliReport::Summary:
        break; // one file for all records, named by --out
    }
    return SpectraReportFileName(recordName);
}

// The baseline correction or the processing chain the job asks for; false,
// with the message printed, when the record cannot be corrected.
bool CorrectRecord(const CliJob& job, TimeHistory& record) {
    const double gravity = job.Settings.Gravity;
    if (job.Baseline != BaselineCorrection::None &&
        ApplyBaselineCorrection(record, gravity, job.Baseline) == BaselineOutcome::Failed) {
        PrintError("FILE: " + record.GetName() + ", " + BaselineCorrectionFailedText);
        return false;
    }
    if (HasProcessingStep(job.Processing)) {
        if (std::optional<std::string> refusal = ApplyProcessing(record, gravity, job.Processing)) {
            PrintError("FILE: " + record.GetName() + ", " + *refusal);
            return false;
        }
    }
    return true;
}

// Counts the sub-steps of the record's spectra analysis into `work`; false,
// with the message printed, when they are more than --max-work allows.
bool WithinMaxWork(const CliJob& job, const TimeHistory& record, unsigned threads,
                   std::uint64_t& work) {
    work =
        SpectraWork(MakeSpectraInput(record, job.Settings), job.DampingRatios.size(), job.Periods);
    if (job.MaxWork == 0 || work <= job.MaxWork) {
        return true;
    }
    PrintError("FILE: " + record.GetName() + ", the analysis would take " + std::to_string(work) +
               " sub-steps (" + ApproximateDuration(work, threads) + " on " +
               std::to_string(threads) + (threads == 1 ? " thread" : " threads") +
               "), more than --max-work allows (" + std::to_string(job.MaxWork) + "): --max-work " +
               std::to_string(work) + " runs it, --max-work 0 sets no limit");
    return false;
}

// Corrects and reports one record; true when its report was written without a
// failure. `written` maps each report file name of this call to the file it
// came from: a second record with the same report name is refused.
bool ReportRecord(const CliJob& job, const std::string& path, TimeHistory& record,
                  SpectraEngine* engine, std::map<std::string, std::string>& written,
                  ReportNameOutput& output) {
    const std::string fileName = ReportFileName(job.Command->Report, record.GetName());
    if (const auto earlier = written.find(fileName); earlier != written.end()) {
        PrintError("vorsen-cli: " + path + " is not reported: its report " +
                   JoinReportPath(job.Folder, fileName) + " was already written from " +
                   earlier->second);
        return false;
    }
    std::uint64_t work = 0; // sub-steps of the spectra analysis
    if (job.Command->Report == CliReport::Spectra &&
        !WithinMaxWork(job, record, engine->ThreadCount(), work)) {
        return false;
    }
    if (!CorrectRecord(job, record)) {
        return false;
    }
    const ReportDate date = TodayReportDate();
    bool ok = true;
    if (job.Command->Report == CliReport::TimeHistory) {
        if (std::optional<std::string> error =
                ExportTimeHistoryReport(record, SoftwareEditionText, date, job.Folder)) {
            PrintError(*error);
            return false;
        }
    } else if (job.Command->Report == CliReport::Ductility) {
        DuctilityRequest request;
        request.DampingRatio = job.DampingRatios[0];
        request.Ductilities = job.Ductilities;
        request.PostYieldRatio = job.PostYieldRatio;
        request.Threads = job.Threads;
        const DuctilityExportResult result = ExportDuctilityReport(
            record, job.Settings, request, job.Periods, SoftwareEditionText, date, job.Folder);
        for (const std::string& message : result.Messages) {
            PrintError("FILE: " + record.GetName() + ", " + message);
            ok = false;
        }
        if (result.Error) {
            PrintError(*result.Error);
            return false;
        }
    } else if (job.Command->Report == CliReport::GroundMotion ||
               job.Command->Report == CliReport::FourierSpectrum) {
        GroundMotionReportChoice choice;
        choice.Parameters = job.Command->Report == CliReport::GroundMotion;
        choice.Spectrum = !choice.Parameters;
        const GroundMotionExportResult result =
            ExportGroundMotionReports(*engine, record, job.Settings, job.Measures, choice,
                                      SoftwareEditionText, date, job.Folder);
        if (result.Error) {
            PrintError(*result.Error);
            return false;
        }
        // Undefined values are a property of the record, not a failure: the
        // report is complete with them left empty.
        if (choice.Parameters) {
            for (const std::string& note : result.Notes) {
                PrintError("FILE: " + record.GetName() + ", " + note);
            }
        }
    } else {
        SpectraProgress progress;
        SpectraExportResult result;
        {
            const double seconds =
                static_cast<double>(work) / (EstimatedSubStepsPerSecond * engine->ThreadCount());
            std::unique_ptr<ProgressLine> line;
            if (seconds > ProgressAfterSeconds && ::isatty(STDERR_FILENO) == 1) {
                line = std::make_unique<ProgressLine>(work, progress);
            }
            result = ExportSpectraReport(*engine, record, job.Settings, job.DampingRatios,
                                         job.Periods, SoftwareEditionText, date, job.Folder,
                                         DefaultReportFileSystem(), '.', &progress);
        }
        for (const std::string& message : result.Messages) {
            PrintError("FILE: " + record.GetName() + ", " + message);
            ok = false;
        }
        if (result.Error) {
            PrintError(*result.Error);
            return false;
        }
    }
    written.emplace(fileName, path);
    output.Print(JoinReportPath(job.Folder, fileName));
    return ok;
}

// Creates the reports' folder (and its parents) when it does not exist yet;
// false, with the message printed, when it cannot be made.
bool MakeReportFolder(const std::string& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        PrintError("Cannot create folder \"" + folder + "\". " + error.message());
        return false;
    }
    return true;
}

// Imports one file of a pair: exactly one record, corrected as asked; null
// after printing why not.
std::unique_ptr<TimeHistory> ImportComponent(const CliJob& job, const std::string& path) {
    FileImport import = ImportRecordFile(path, job.Import);
    if (!import.Warning.empty()) {
        PrintError(import.Warning);
        return nullptr;
    }
    if (import.Records.size() != 1) {
        PrintError("vorsen-cli: " + path + " holds " + std::to_string(import.Records.size()) +
                   " components; rotd takes one component per file");
        return nullptr;
    }
    std::unique_ptr<TimeHistory> record = std::move(import.Records.front());
    if (!CorrectRecord(job, *record)) {
        return nullptr;
    }
    return record;
}

// rotd: one report per pair of files.
int RunRotD(const CliJob& job) {
    ReportNameOutput output;
    const std::size_t pairs = job.Files.size() / 2;
    std::map<std::string, std::string> written; // report file name -> the file it came from
    int failures = 0;
    for (std::size_t p = 0; p < pairs; ++p) {
        const std::string& firstPath = job.Files[2 * p];
        const std::string& secondPath = job.Files[2 * p + 1];
        if (pairs > 1) {
            std::fprintf(stderr, "[%zu/%zu] %s %s\n", p + 1, pairs, firstPath.c_str(),
                         secondPath.c_str());
        }
        try {
            const std::unique_ptr<TimeHistory> first = ImportComponent(job, firstPath);
            const std::unique_ptr<TimeHistory> second =
                first ? ImportComponent(job, secondPath) : nullptr;
            if (!first || !second) {
                ++failures;
                continue;
            }
            const std::string fileName = RotDReportFileName(first->GetName());
            if (const auto earlier = written.find(fileName); earlier != written.end()) {
                PrintError("vorsen-cli: " + firstPath + " is not reported: its report " +
                           JoinReportPath(job.Folder, fileName) + " was already written from " +
                           earlier->second);
                ++failures;
                continue;
            }
            const RotDExportResult result =
                ExportRotDReport(*first, *second, job.Settings, job.DampingRatios, job.Periods,
                                 SoftwareEditionText, TodayReportDate(), job.Folder, job.Threads);
            if (result.Extension) {
                PrintError("FILE: " + first->GetName() + ", " + *result.Extension);
            }
            if (result.Error) {
                PrintError(*result.Error);
                ++failures;
                continue;
            }
            written.emplace(fileName, firstPath);
            output.Print(JoinReportPath(job.Folder, fileName));
        } catch (const std::bad_alloc&) {
            std::string message = "Not enough memory to analyse " + firstPath;
            message += " and ";
            message += secondPath;
            PrintError(message);
            ++failures;
        }
    }
    if (pairs > 1) {
        std::fprintf(stderr, "%zu of %zu pairs reported\n",
                     pairs - static_cast<std::size_t>(failures), pairs);
    }
    const bool outputWritten = output.Close();
    return failures == 0 && outputWritten ? 0 : 1;
}

// summary: one row per record, to standard output as each is done or, with
// --out, into one file written at the end (as the reports are: whole or not at
// all). A record that fails gets no row; the others still do.
int RunSummary(const CliJob& job) {
    ReportNameOutput output;
    if (!job.SummaryFile.empty()) {
        const std::filesystem::path parent = std::filesystem::path(job.SummaryFile).parent_path();
        if (!parent.empty() && !MakeReportFolder(parent.string())) {
            return 1;
        }
    }
    SpectraEngine engine(job.Threads);
    const std::string header = SummaryColumnHeader(job.DampingRatios[0]);
    std::vector<std::string> lines = {header};
    const bool toStandardOutput = job.SummaryFile.empty();
    if (toStandardOutput) {
        output.Print(header + "\r");
    }
    const std::size_t count = job.Files.size();
    int failures = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = job.Files[i];
        if (count > 1) {
            std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, count, path.c_str());
        }
        bool ok = true;
        try {
            FileImport import = ImportRecordFile(path, job.Import);
            if (!import.Warning.empty()) {
                PrintError(import.Warning);
                ++failures;
                continue;
            }
            for (const std::unique_ptr<TimeHistory>& record : import.Records) {
                if (!CorrectRecord(job, *record)) {
                    ok = false;
                    continue;
                }
                const SummaryRow row = BuildSummaryRow(engine, *record, path, job.Settings,
                                                       job.DampingRatios[0], job.Measures);
                if (row.Refusal) {
                    PrintError("FILE: " + record->GetName() + ", " + *row.Refusal);
                    ok = false;
                    continue;
                }
                for (const std::string& note : row.Notes) {
                    PrintError("FILE: " + record->GetName() + ", " + note);
                }
                if (toStandardOutput) {
                    output.Print(row.Line + "\r");
                } else {
                    lines.push_back(row.Line);
                }
            }
        } catch (const std::bad_alloc&) {
            PrintError("Not enough memory to read and analyse " + path);
            ok = false;
        }
        if (!ok) {
            ++failures;
        }
    }
    if (count > 1) {
        std::fprintf(stderr, "%zu of %zu files summarised\n",
                     count - static_cast<std::size_t>(failures), count);
    }
    if (!toStandardOutput) {
        if (std::optional<std::string> error = WriteReportFile(job.SummaryFile, lines)) {
            PrintError(*error);
            ++failures;
        } else {
            output.Print(job.SummaryFile);
        }
    }
    const bool outputWritten = output.Close();
    return failures == 0 && outputWritten ? 0 : 1;
}

int Run(const CliJob& job) {
    if (job.Command->Report == CliReport::Summary) {
        return RunSummary(job);
    }
    if (!MakeReportFolder(job.Folder)) {
        return 1;
    }
    if (job.Command->Report == CliReport::RotD) {
        return RunRotD(job);
    }
    std::unique_ptr<SpectraEngine> engine;
    if (job.Command->Report == CliReport::Spectra ||
        job.Command->Report == CliReport::GroundMotion ||
        job.Command->Report == CliReport::FourierSpectrum) {
        engine = std::make_unique<SpectraEngine>(job.Threads);
    }
    ReportNameOutput output;
    const std::size_t count = job.Files.size();
    std::map<std::string, std::string> written; // report file name -> the file it came from
    int failures = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = job.Files[i];
        if (count > 1) {
            std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, count, path.c_str());
        }
        FileImport import;
        try {
            import = ImportRecordFile(path, job.Import);
        } catch (const std::bad_alloc&) {
            PrintError("Not enough memory to read " + path);
            ++failures;
            continue;
        }
        if (!import.Warning.empty()) {
            PrintError(import.Warning);
            ++failures;
            continue;
        }
        bool ok = true;
        for (const std::unique_ptr<TimeHistory>& record : import.Records) {
            try {
                ok = ReportRecord(job, path, *record, engine.get(), written, output) && ok;
            } catch (const std::bad_alloc&) {
                PrintError("Not enough memory to analyse " + record->GetName());
                ok = false;
            }
        }
        if (!ok) {
            ++failures;
        }
    }
    if (count > 1) {
        std::fprintf(stderr, "%zu of %zu files reported\n",
                     count - static_cast<std::size_t>(failures), count);
    }
    const bool outputWritten = output.Close();
    return failures == 0 && outputWritten ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // A closed standard output is a failed write, reported, not the end of the batch.
    std::signal(SIGPIPE, SIG_IGN);
    // An interrupted run leaves no half-written temporary report behind.
    RemoveTemporariesOnSignals();
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        for (const std::string& arg : args) {
            if (arg == "--") {
                break;
            }
            if (arg == "--help" || arg == "-h") {
                std::fputs(CliUsageText().c_str(), stdout);
                return 0;
            }
        }
        auto parsed = ParseCommandLine(args);
        if (const CliUsageError* error = std::get_if<CliUsageError>(&parsed)) {
            std::fprintf(stderr, "vorsen-cli: %s\n\n%s", error->Message.c_str(),
                         CliUsageText().c_str());
            return 2;
        }
        return Run(std::get<CliJob>(parsed));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorsen-cli: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "vorsen-cli: an unexpected failure stopped the run\n");
        return 1;
    }
}
