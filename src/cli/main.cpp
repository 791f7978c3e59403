// vorsen-cli: batch reports on the same core as the desktop program.
//
//   vorsen-cli th [options] FILE...   writes <base>_TH.csv for each record
//   vorsen-cli rs [options] FILE...   writes <base>_RS.csv for each record
//   vorsen-cli cd [options] FILE...   writes <base>_CD.csv for each record
//   vorsen-cli gm [options] FILE...   writes <base>_GM.csv for each record
//   vorsen-cli fas [options] FILE...  writes <base>_FAS.csv for each record
//   vorsen-cli rotd [options] H1 H2... writes <base of H1>_RotD.csv for each pair
//   vorsen-cli summary [options] FILE... writes one CSV row per record
//   vorsen-cli plot th|rs [options] FILE... writes <base>_TH.<ext> or <base>_RS.<ext>
//
// plot runs in vorsen-plot, this program built with the desktop program's
// charts (cli/PlotPicture) and installed beside it: vorsen-cli execs it with
// the same arguments, so that vorsen-cli itself loads no Qt. There plot
// analyses on the worker pool as rs does and draws on the main thread, where
// the Qt widgets live; the Qt application is made only for plot.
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
#include "spectra/SpectraAnalysis.h"
#include "spectra/SpectraEngine.h"
#include "spectra/SpectraStore.h"
#ifdef VORSEN_CLI_PLOT
#include "cli/PlotPicture.h"
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// What one file of a batch gives, in the order a run of one file at a time
// gives it: its messages, the reports it holds (written when its turn comes,
// so that reports and messages come out in the order of the files whatever
// finishes first) and the points where the run looks at them.
struct BatchEvent {
    enum class Kind {
        Message,     // a line for standard error
        Claim,       // a record's report name: refused when an earlier record wrote it
        Report,      // a report held in memory: Path and Blocks
        CheckReport, // stop the record here when its report could not be written
        Written,     // the record's report is written: Name into the names seen, Path printed
        Draw // plot: the next prepared picture, drawn into a Report at Path on the main thread
    };
    Kind What = Kind::Message;
    std::string Text; // Message: the line; Claim, Written: the report's file name
    std::string Path; // Claim, Written: the file it came from; Report: the report's path
    std::vector<std::string> Blocks; // Report: its bytes
};

// A record of plot, corrected and analysed, waiting for the main thread to draw it.
struct PreparedPlot {
    std::unique_ptr<TimeHistory> Record;
    SpectraStore Spectra; // rs
};

struct FileOutcome {
    std::vector<BatchEvent> Events;
    std::vector<PreparedPlot> Plots; // one per Draw event, in order
    bool Ok = true;
    std::exception_ptr Failure; // an unexpected failure: ends the run, as it would have
};

// The outcome a worker thread is filling; null on the main thread, whose
// messages go straight to standard error.
thread_local FileOutcome* filling = nullptr;

void AddEvent(BatchEvent event) {
    filling->Events.push_back(std::move(event));
}

void PrintError(const std::string& message) {
    if (filling != nullptr) {
        AddEvent({BatchEvent::Kind::Message, message, {}, {}});
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

// The file system a worker writes reports to: each report is kept in memory,
// as the blocks it was written in, and becomes a Report event when it would
// have replaced its file.
class HeldReports : public ReportFileSystem {
public:
    std::optional<std::string> CreateTemporary(const std::string&, const std::string&, int& handle,
                                               std::string& temporaryPath) override {
        handle = next++;
        temporaryPath = std::to_string(handle);
        open[handle];
        return std::nullopt;
    }
    std::optional<std::string> Write(int handle, std::string_view bytes) override {
        open[handle].emplace_back(bytes);
        return std::nullopt;
    }
    std::optional<std::string> Close(int) override { return std::nullopt; }
    std::optional<std::string> Replace(const std::string& from,
                                       const std::string& target) override {
        const int handle = std::stoi(from);
        AddEvent({BatchEvent::Kind::Report, {}, target, std::move(open[handle])});
        open.erase(handle);
        return std::nullopt;
    }
    void Remove(const std::string& path) override { open.erase(std::stoi(path)); }

private:
    std::map<int, std::vector<std::string>> open;
    int next = 0;
};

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
    case CliReport::Plot: // named by PlotFileName
        break;            // summary: one file for all records, named by --out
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

// Corrects and reports one record into the file's outcome; false when it
// failed there. Its report name is claimed first: when an earlier record of
// the call wrote a report of that name, the record is refused in its turn and
// no report is lost.
bool ReportRecord(const CliJob& job, const std::string& path, TimeHistory& record,
                  SpectraEngine* engine, unsigned threads, bool showProgress,
                  ReportFileSystem& reports) {
    const std::string fileName = ReportFileName(job.Command->Report, record.GetName());
    AddEvent({BatchEvent::Kind::Claim, fileName, path, {}});
    // Where the run stops the record when its report could not be written.
    auto checkReport = [] { AddEvent({BatchEvent::Kind::CheckReport, {}, {}, {}}); };
    std::uint64_t work = 0; // sub-steps of the spectra analysis
    if (job.Command->Report == CliReport::Spectra && !WithinMaxWork(job, record, threads, work)) {
        return false;
    }
    if (!CorrectRecord(job, record)) {
        return false;
    }
    const ReportDate date = TodayReportDate();
    bool ok = true;
    if (job.Command->Report == CliReport::TimeHistory) {
        const std::optional<std::string> error =
            ExportTimeHistoryReport(record, SoftwareEditionText, date, job.Folder, reports);
        checkReport();
        if (error) {
            PrintError(*error);
            return false;
        }
    } else if (job.Command->Report == CliReport::Ductility) {
        DuctilityRequest request;
        request.DampingRatio = job.DampingRatios[0];
        request.Ductilities = job.Ductilities;
        request.PostYieldRatio = job.PostYieldRatio;
        request.Threads = threads;
        const DuctilityExportResult result =
            ExportDuctilityReport(record, job.Settings, request, job.Periods, SoftwareEditionText,
                                  date, job.Folder, reports);
        for (const std::string& message : result.Messages) {
            PrintError("FILE: " + record.GetName() + ", " + message);
            ok = false;
        }
        checkReport();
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
                                      SoftwareEditionText, date, job.Folder, reports);
        checkReport();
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
            if (showProgress && seconds > ProgressAfterSeconds && ::isatty(STDERR_FILENO) == 1) {
                line = std::make_unique<ProgressLine>(work, progress);
            }
            result =
                ExportSpectraReport(*engine, record, job.Settings, job.DampingRatios, job.Periods,
                                    SoftwareEditionText, date, job.Folder, reports, '.', &progress);
        }
        for (const std::string& message : result.Messages) {
            PrintError("FILE: " + record.GetName() + ", " + message);
            ok = false;
        }
        checkReport();
        if (result.Error) {
            PrintError(*result.Error);
            return false;
        }
    }
    AddEvent({BatchEvent::Kind::Written, fileName, path, {}});
    return ok;
}

// The picture file plot writes for a record: <base>_TH.<ext> or <base>_RS.<ext>,
// the names of the th and rs reports with the picture's extension.
std::string PlotFileName(const CliJob& job, const std::string& recordName) {
    std::string name = job.Plot.Kind == CliPlotKind::TimeHistory
                           ? TimeHistoryReportFileName(recordName)
                           : SpectraReportFileName(recordName);
    static constexpr std::string_view extensions[] = {"png", "svg", "pdf"};
    name.resize(name.size() - std::string_view("csv").size());
    return name + std::string(extensions[static_cast<std::size_t>(job.Plot.Image)]);
}

// plot's part of a record on a worker: its claim, the correction and (rs) the
// analysis, then a Draw event for the main thread with the record kept for it.
bool PreparePlot(const CliJob& job, const std::string& path,
                 std::unique_ptr<TimeHistory>& component, SpectraEngine* engine, unsigned threads) {
    TimeHistory& record = *component;
    const std::string fileName = PlotFileName(job, record.GetName());
    AddEvent({BatchEvent::Kind::Claim, fileName, path, {}});
    const bool spectra = job.Plot.Kind == CliPlotKind::Spectra;
    std::uint64_t work = 0;
    if (spectra && !WithinMaxWork(job, record, threads, work)) {
        return false;
    }
    if (!CorrectRecord(job, record)) {
        return false;
    }
    PreparedPlot prepared;
    bool ok = true;
    if (spectra) {
        const SpectraOutcome outcome =
            AnalyzeIntoStore(*engine, record, job.Settings, job.DampingRatios, prepared.Spectra);
        if (outcome.Refusal) {
            PrintError("FILE: " + record.GetName() + ", " + *outcome.Refusal);
            return false;
        }
        for (const std::string& message : outcome.Messages) {
            PrintError("FILE: " + record.GetName() + ", " + message);
            ok = false;
        }
    }
    AddEvent({BatchEvent::Kind::Draw, {}, JoinReportPath(job.Folder, fileName), {}});
    AddEvent({BatchEvent::Kind::CheckReport, {}, {}, {}});
    AddEvent({BatchEvent::Kind::Written, fileName, path, {}});
    prepared.Record = std::move(component);
    filling->Plots.push_back(std::move(prepared));
    return ok;
}

#ifdef VORSEN_CLI_PLOT
// On the main thread: each Draw event of the file becomes the Report of its
// picture, or, when it cannot be drawn, a message (and its record is not
// listed as written).
void DrawPlots(const CliJob& job, FileOutcome& outcome) {
    std::size_t next = 0;
    bool dropWritten = false;
    for (BatchEvent& event : outcome.Events) {
        if (event.What == BatchEvent::Kind::Written && dropWritten) {
            event.What = BatchEvent::Kind::CheckReport;
            dropWritten = false;
            continue;
        }
        if (event.What != BatchEvent::Kind::Draw || next >= outcome.Plots.size()) {
            continue;
        }
        PreparedPlot& plot = outcome.Plots[next++];
        std::string bytes = DrawPlot(job.Plot, *plot.Record, plot.Spectra, job.Settings.Gravity);
        plot = PreparedPlot{};
        if (bytes.empty()) {
            event.What = BatchEvent::Kind::Message;
            event.Text = "Cannot draw the picture \"" + event.Path + "\".";
            outcome.Ok = false;
            dropWritten = true;
            continue;
        }
        event.What = BatchEvent::Kind::Report;
        event.Blocks = {std::move(bytes)};
    }
}
#endif

// Reads and reports one file of a batch into `outcome` (on a worker thread,
// whose messages go into it).
void ReportFile(const CliJob& job, const std::string& path, SpectraEngine* engine, unsigned threads,
                bool showProgress, FileOutcome& outcome) {
    HeldReports reports;
    FileImport import;
    try {
        import = ImportRecordFile(path, job.Import);
    } catch (const std::bad_alloc&) {
        import.Warning = "Not enough memory to read " + path;
        import.Records.clear();
    }
    bool ok = import.Warning.empty();
    if (!ok) {
        PrintError(import.Warning);
    }
    // A failed import holds no records; a record that fails leaves the other
    // components of its file to be reported.
    for (std::unique_ptr<TimeHistory>& component : import.Records) {
        TimeHistory& record = *component;
        try {
            if (job.Command->Report == CliReport::Plot) {
                ok = PreparePlot(job, path, component, engine, threads) && ok;
                continue;
            }
            ok = ReportRecord(job, path, record, engine, threads, showProgress, reports) && ok;
        } catch (const std::bad_alloc&) {
            PrintError("Not enough memory to analyse " + record.GetName());
            ok = false;
        }
    }
    outcome.Ok = ok;
}

// Writes what one file gave, in its order, on the main thread; false when the
// file failed. `written` maps each report file name of this call to the file
// it came from.
bool CommitFile(const CliJob& job, FileOutcome& outcome,
                std::map<std::string, std::string>& written, ReportNameOutput& output) {
    bool ok = outcome.Ok;
    bool skipping = false; // the rest of a refused record
    std::optional<std::string> writeFailure;
    for (BatchEvent& event : outcome.Events) {
        switch (event.What) {
        case BatchEvent::Kind::Claim:
            skipping = false;
            writeFailure.reset();
            if (const auto earlier = written.find(event.Text); earlier != written.end()) {
                PrintError("vorsen-cli: " + event.Path + " is not reported: its report " +
                           JoinReportPath(job.Folder, event.Text) + " was already written from " +
                           earlier->second);
                skipping = true;
                ok = false;
            }
            break;
        case BatchEvent::Kind::Message:
            if (!skipping) {
                PrintError(event.Text);
            }
            break;
        case BatchEvent::Kind::Report:
            if (!skipping && !writeFailure) {
                writeFailure = WriteReportBlocks(event.Path, event.Blocks);
            }
            event.Blocks = {};
            break;
        case BatchEvent::Kind::CheckReport:
            if (!skipping && writeFailure) {
                PrintError(*writeFailure);
                skipping = true;
                ok = false;
            }
            break;
        case BatchEvent::Kind::Written:
            if (!skipping) {
                written.emplace(event.Text, event.Path);
                output.Print(JoinReportPath(job.Folder, event.Text));
            }
            break;
        case BatchEvent::Kind::Draw: // drawn into a Report before the commit
            break;
        }
    }
    return ok;
}

// On a terminal, one line that follows a batch of several files: files done
// of all, the file being read, the rate and the time left; messages are written
// above it. Nothing when standard error is not a terminal.
class BatchProgress {
public:
    BatchProgress(std::size_t total, bool shown)
        : total(total), shown(shown), start(std::chrono::steady_clock::now()) {}
    // Clears the line before other text goes to standard error.
    void Clear() const {
        if (shown) {
            std::fputs("\r\033[K", stderr);
        }
    }
    void Show(std::size_t done, const std::string& current) const {
        if (!shown) {
            return;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string line = "[" + std::to_string(done) + "/" + std::to_string(total) + "]";
        if (done > 0 && elapsed > 0) {
            const double rate = static_cast<double>(done) / elapsed;
            const auto left = static_cast<long long>(
                std::ceil(static_cast<double>(total - done) / std::max(rate, 1e-9)));
            char figures[96];
            std::snprintf(figures, sizeof figures, " %.1f files/s, %lld s left", rate, left);
            line += figures;
        }
        if (!current.empty()) {
            line += " " + current;
        }
        if (line.size() > 79) {
            line.resize(79);
        }
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        std::fflush(stderr);
    }

private:
    std::size_t total;
    bool shown;
    std::chrono::steady_clock::time_point start;
};

// Creates the reports' folder (and its parents) when it does not exist yet;
// false, with the message printed, when it cannot be made.
bool MakeReportFolder(const std::string& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) { // "": the current one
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

// How a batch shares the processors: files at once, and the threads of each
// file's analysis. The bits do not depend on it.
struct BatchShape {
    unsigned Jobs = 1;
    unsigned Threads = 1;
};

BatchShape ShapeOfBatch(const CliJob& job, std::size_t count) {
    const unsigned usable = UsableProcessorCount();
    BatchShape shape;
    shape.Jobs = static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(job.Jobs != 0 ? job.Jobs : usable, count)));
    shape.Threads = job.Threads != 0 ? job.Threads : std::max(1u, usable / shape.Jobs);
    return shape;
}

// Runs `work` for every file on `shape.Jobs` worker threads, each with an
// engine of its own when `needsEngine`, and `commit` for every file on this
// thread in the order of the files. Workers run at most two files a job ahead
// of the last committed file, so that what the outcomes hold stays bounded.
// An exception of `commit` stops the workers and goes on.
void RunInOrder(std::size_t count, BatchShape shape, bool needsEngine,
                const std::function<void(std::size_t, SpectraEngine*, FileOutcome&)>& work,
                const std::function<void(std::size_t, FileOutcome&)>& commit) {
    const std::size_t window = 2 * static_cast<std::size_t>(shape.Jobs);
    std::vector<FileOutcome> outcomes(count);
    std::vector<char> ready(count, 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;      // the next file a worker takes
    std::size_t committed = 0; // files committed
    auto worker = [&] {
        std::unique_ptr<SpectraEngine> engine;
        if (needsEngine) {
            engine = std::make_unique<SpectraEngine>(shape.Threads);
        }
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return next >= count || next < committed + window; });
                if (next >= count) {
                    return;
                }
                i = next++;
            }
            filling = &outcomes[i];
            try {
                work(i, engine.get(), outcomes[i]);
            } catch (...) {
                outcomes[i].Failure = std::current_exception();
            }
            filling = nullptr;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ready[i] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < shape.Jobs && count > 0; ++j) {
        pool.emplace_back(worker);
    }
    auto stopWorkers = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            next = count;
        }
        changed.notify_all();
        for (std::thread& thread : pool) {
            thread.join();
        }
    };
    try {
        for (std::size_t i = 0; i < count; ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return ready[i] != 0; });
            }
            if (outcomes[i].Failure) {
                std::rethrow_exception(outcomes[i].Failure);
            }
            commit(i, outcomes[i]);
            outcomes[i] = FileOutcome{};
            {
                const std::lock_guard<std::mutex> lock(mutex);
                committed = i + 1;
            }
            changed.notify_all();
        }
    } catch (...) {
        stopWorkers();
        throw;
    }
    stopWorkers();
}

// Reads one file of a summary into `outcome` (on a worker thread): a Written
// event per record, the row as its text.
void SummariseFile(const CliJob& job, const std::string& path, SpectraEngine& engine,
                   FileOutcome& outcome) {
    bool ok = true;
    try {
        FileImport import = ImportRecordFile(path, job.Import);
        if (!import.Warning.empty()) {
            PrintError(import.Warning);
            outcome.Ok = false;
            return;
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
            AddEvent({BatchEvent::Kind::Written, row.Line, path, {}});
        }
    } catch (const std::bad_alloc&) {
        PrintError("Not enough memory to read and analyse " + path);
        ok = false;
    }
    outcome.Ok = ok;
}

// Writes what one file of a summary gave, on the main thread: its messages,
// and its rows to `output` (standard output) or, without it, onto `lines`;
// false when the file failed.
bool CommitSummaryFile(FileOutcome& outcome, ReportNameOutput* output,
                       std::vector<std::string>& lines) {
    for (BatchEvent& event : outcome.Events) {
        if (event.What == BatchEvent::Kind::Message) {
            PrintError(event.Text);
        } else if (output != nullptr) {
            output->Print(event.Text + "\r");
        } else {
            lines.push_back(std::move(event.Text));
        }
    }
    return outcome.Ok;
}

// summary: one row per record, to standard output or, with --out, into one
// file written at the end (as the reports are: whole or not at all). A record
// that fails gets no row; the others still do.
int RunSummary(const CliJob& job) {
    ReportNameOutput output;
    if (!MakeReportFolder(std::filesystem::path(job.SummaryFile).parent_path().string())) {
        return 1;
    }
    std::vector<std::string> inputMessages;
    const std::vector<std::string> files = ExpandRecordInputs(job.Files, inputMessages);
    for (const std::string& message : inputMessages) {
        PrintError(message);
    }
    const std::size_t count = files.size();
    const std::string header = SummaryColumnHeader(job.DampingRatios[0]);
    std::vector<std::string> lines = {header};
    const bool toStandardOutput = job.SummaryFile.empty();
    if (toStandardOutput) {
        output.Print(header + "\r");
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const BatchProgress progress(count, terminal && count > 1);
    std::size_t failures = 0; // files

    auto work = [&](std::size_t i, SpectraEngine* engine, FileOutcome& outcome) {
        SummariseFile(job, files[i], *engine, outcome);
    };
    auto commit = [&](std::size_t i, FileOutcome& outcome) {
        progress.Clear();
        if (count > 1 && !terminal) {
            std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, count, files[i].c_str());
        }
        if (!CommitSummaryFile(outcome, toStandardOutput ? &output : nullptr, lines)) {
            ++failures;
        }
        progress.Show(i + 1, i + 1 < count ? files[i + 1] : std::string());
    };
    progress.Show(0, count > 0 ? files[0] : std::string());
    RunInOrder(count, ShapeOfBatch(job, count), true, work, commit);
    progress.Clear();
    if (count > 1) {
        std::fprintf(stderr, "%zu of %zu files summarised\n", count - failures, count);
    }
    bool written = true;
    if (!toStandardOutput) {
        if (std::optional<std::string> error = WriteReportFile(job.SummaryFile, lines)) {
            PrintError(*error);
            written = false;
        } else {
            output.Print(job.SummaryFile);
        }
    }
    const bool outputWritten = output.Close();
    return failures == 0 && inputMessages.empty() && written && outputWritten ? 0 : 1;
}

#ifdef VORSEN_CLI_PLOT
// plot rs --overlay: every record of the files (every component, corrected
// as asked) in one picture, suite_RS.<ext>, at the first damping ratio. A
// file that cannot be read or corrected is reported and left out; any
// failure makes the exit status 1, as in a batch.
int RunPlotOverlay(const CliJob& job) {
    std::vector<std::string> inputMessages;
    const std::vector<std::string> files = ExpandRecordInputs(job.Files, inputMessages);
    for (const std::string& message : inputMessages) {
        PrintError(message);
    }
    const unsigned threads = job.Threads != 0 ? job.Threads : UsableProcessorCount();
    std::vector<std::unique_ptr<TimeHistory>> records;
    std::size_t failures = 0;
    for (const std::string& path : files) {
        FileImport import = ImportRecordFile(path, job.Import);
        if (!import.Warning.empty()) {
            PrintError(import.Warning);
            ++failures;
            continue;
        }
        for (std::unique_ptr<TimeHistory>& record : import.Records) {
            std::uint64_t work = 0;
            if (!WithinMaxWork(job, *record, threads, work) || !CorrectRecord(job, *record)) {
                ++failures;
                continue;
            }
            records.push_back(std::move(record));
        }
    }
    if (records.empty()) {
        PrintError("vorsen-cli: no record to draw");
        return 1;
    }
    std::vector<const TimeHistory*> suiteRecords;
    std::vector<std::string> names;
    for (const std::unique_ptr<TimeHistory>& record : records) {
        suiteRecords.push_back(record.get());
        names.push_back(record->GetName());
    }
    SpectraEngine engine(threads);
    SuiteSpectra suite;
    const SpectraOutcome outcome =
        ComputeSuiteSpectra(engine, suiteRecords, job.Settings, job.DampingRatios[0], suite);
    if (outcome.Refusal) {
        PrintError(*outcome.Refusal);
        return 1;
    }
    records.clear(); // the suite holds the spectra
    const std::string path =
        JoinReportPath(job.Folder, "suite_RS." + std::string(PlotExtension(job.Plot.Image)));
    std::string bytes = DrawSuitePlot(job.Plot, suite, names, job.Settings.Gravity);
    if (bytes.empty()) {
        PrintError("Cannot draw the picture \"" + path + "\".");
        return 1;
    }
    if (std::optional<std::string> error = WriteReportBlocks(path, {std::move(bytes)})) {
        PrintError(*error);
        return 1;
    }
    ReportNameOutput output;
    output.Print(path);
    const bool outputWritten = output.Close();
    return failures == 0 && inputMessages.empty() && outputWritten ? 0 : 1;
}
#endif

int Run(const CliJob& job) {
    if (job.Command->Report == CliReport::Summary) {
        return RunSummary(job);
    }
    if (!MakeReportFolder(job.Folder)) {
        return 1;
    }
#ifdef VORSEN_CLI_PLOT
    if (job.Command->Report == CliReport::Plot && job.Plot.Overlay) {
        return RunPlotOverlay(job);
    }
#endif
    if (job.Command->Report == CliReport::RotD) {
        return RunRotD(job);
    }
    std::vector<std::string> inputMessages;
    const std::vector<std::string> files = ExpandRecordInputs(job.Files, inputMessages);
    for (const std::string& message : inputMessages) {
        PrintError(message);
    }
    const std::size_t count = files.size();
    const BatchShape shape = ShapeOfBatch(job, count);
    const bool needsEngine =
        job.Command->Report == CliReport::Spectra ||
        job.Command->Report == CliReport::GroundMotion ||
        job.Command->Report == CliReport::FourierSpectrum ||
        (job.Command->Report == CliReport::Plot && job.Plot.Kind == CliPlotKind::Spectra);
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const BatchProgress progress(count, terminal && count > 1);

    ReportNameOutput output;
    std::map<std::string, std::string> written; // report file name -> the file it came from
    std::size_t failures = 0;                   // files
    auto work = [&](std::size_t i, SpectraEngine* engine, FileOutcome& outcome) {
        ReportFile(job, files[i], engine, shape.Threads, count == 1, outcome);
    };
    auto commit = [&](std::size_t i, FileOutcome& outcome) {
        progress.Clear();
        if (count > 1 && !terminal) {
            std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, count, files[i].c_str());
        }
#ifdef VORSEN_CLI_PLOT
        DrawPlots(job, outcome);
#endif
        if (!CommitFile(job, outcome, written, output)) {
            ++failures;
        }
        progress.Show(i + 1, i + 1 < count ? files[i + 1] : std::string());
    };
    progress.Show(0, count > 0 ? files[0] : std::string());
    RunInOrder(count, shape, needsEngine, work, commit);
    progress.Clear();
    if (count > 1) {
        std::fprintf(stderr, "%zu of %zu files reported\n", count - failures, count);
    }
    const bool outputWritten = output.Close();
    return failures == 0 && inputMessages.empty() && outputWritten ? 0 : 1;
}

#ifndef VORSEN_CLI_PLOT
// plot: replaces this process by vorsen-plot, found beside this program, with
// the same arguments; returns only when it cannot be started.
int RunPlotProgram(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder =
        error ? std::filesystem::path(argv[0]).parent_path() : self.parent_path();
    const std::string helper = (folder / "vorsen-plot").string();
    ::execv(helper.c_str(), argv);
    const int reason = errno;
    std::fprintf(stderr,
                 "vorsen-cli: plot draws in %s (built with the desktop program), which cannot "
                 "be started: %s\n",
                 helper.c_str(), std::strerror(reason));
    return 1;
}
#endif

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
        const CliJob& job = std::get<CliJob>(parsed);
        if (job.Command->Report != CliReport::Plot) {
            return Run(job);
        }
#ifdef VORSEN_CLI_PLOT
        const PlotSession session;
        return Run(job);
#else
        return RunPlotProgram(argv);
#endif
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorsen-cli: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "vorsen-cli: an unexpected failure stopped the run\n");
        return 1;
    }
}
