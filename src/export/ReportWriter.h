#pragma once

#include "export/ReportLines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file operations a report write needs, so that tests can stand in a file
// system that fails at any step. Every operation returns nullopt on success or
// the operating system's reason ("Permission denied", "No space left on
// device").
class ReportFileSystem {
public:
    virtual ~ReportFileSystem() = default;

    // Creates a new, empty file with a name of its own choosing in `folder`,
    // opened for writing, that is to become the report `fileName`. On success
    // sets `handle` and `temporaryPath`.
    virtual std::optional<std::string> CreateTemporary(const std::string& folder,
                                                       const std::string& fileName, int& handle,
                                                       std::string& temporaryPath) = 0;

    // Appends all of `bytes` to the open file.
    virtual std::optional<std::string> Write(int handle, std::string_view bytes) = 0;

    // Flushes the file to the disk and closes the handle (also on failure).
    virtual std::optional<std::string> Close(int handle) = 0;

    // Puts `from` in the place of `target` in one step, replacing an existing
    // file. Refuses to replace a file that could not be opened for writing (a
    // read-only or locked report stays as it is).
    virtual std::optional<std::string> Replace(const std::string& from,
                                               const std::string& target) = 0;

    // Removes a file; failures are ignored.
    virtual void Remove(const std::string& path) = 0;
};

// The operating system's files (POSIX calls). Files are created with mode 0666
// less the process's umask, like any file the user writes.
//
// A temporary file is named ".vorsen-<pid>-<n>.tmp", short whatever the
// report's name, and is locked (flock) while it is written. The first
// temporary created in a folder by a process removes the temporaries there
// that a process which no longer runs left behind (killed while writing): their
// process id is not running here and their lock is free.
class PosixReportFileSystem : public ReportFileSystem {
public:
    std::optional<std::string> CreateTemporary(const std::string& folder,
                                               const std::string& fileName, int& handle,
                                               std::string& temporaryPath) override;
    std::optional<std::string> Write(int handle, std::string_view bytes) override;
    std::optional<std::string> Close(int handle) override;
    std::optional<std::string> Replace(const std::string& from, const std::string& target) override;
    void Remove(const std::string& path) override;
};

// The name of the temporary file `counter` of process `pid`.
std::string TemporaryFileName(long pid, unsigned counter);

// Removes from `folder` every temporary of this program (TemporaryFileName's
// form) whose process is not running and whose lock is free. Failures are
// ignored: a file that cannot be removed stays.
void RemoveStaleTemporaries(const std::string& folder);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files being written at
// that moment before the process ends as the signal ends it. Call once, early
// in main.
void RemoveTemporariesOnSignals();

// The file system reports are written to unless a caller passes another.
ReportFileSystem& DefaultReportFileSystem();

// Writes a report to `path` as one piece: the whole text goes to a temporary
// file in the same folder, which then replaces any existing file of that name.
// On any failure the temporary file is removed, an existing file is left as it
// was, and the result is the message the user sees:
//     Cannot create file "<path>". <reason>
std::optional<std::string>
WriteReportFile(const std::string& path, const ReportLines& lines,
                ReportFileSystem& fileSystem = DefaultReportFileSystem());

std::optional<std::string>
WriteReportFile(const std::string& path, const std::vector<std::string>& lines,
                ReportFileSystem& fileSystem = DefaultReportFileSystem());

// The same for a text already laid out as the file's bytes, block after block
// (a report held in memory and written later, as vorsen-cli's batches do).
std::optional<std::string>
WriteReportBlocks(const std::string& path, const std::vector<std::string>& blocks,
                  ReportFileSystem& fileSystem = DefaultReportFileSystem());
