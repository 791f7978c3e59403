/*
 * Writes report files on POSIX by putting the content in a uniquely named temporary file in the
 * target folder, syncing and closing it, and then renaming it over the target. WriteReportBlocks
 * drives the ReportFileSystem calls in the order CreateTemporary, Write, Close, Replace, and calls
 * Remove on the temporary after any failure. Temporaries being written are held in a fixed table
 * of atomic slots. The handler installed by RemoveTemporariesOnSignals can therefore unlink them
 * on SIGINT, SIGTERM or SIGHUP. Temporaries left by processes that no longer run are removed the
 * first time this process writes into a folder.
 */
#include "export/ReportWriter.h"

#include "record/RecordName.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns an errno value into the C library's message text.
std::string Reason(int error) {
    return std::strerror(error);
}

// fetch_add gives each candidate in this process a distinct counter across threads; together with
// the process id this makes the name unique among live processes on one machine.
std::atomic<unsigned> temporaryCounter{0};

constexpr std::string_view TemporaryPrefix = ".vorsen-";
constexpr std::string_view TemporarySuffix = ".tmp";

// The temporaries this process is writing, where a signal handler can reach
// them: a slot is free (0), being changed (1) or holds a path (2). Only
// lock-free atomics and unlink are used from the handler.
constexpr std::size_t TemporarySlotCount = 64;
// A path needs one more byte for its terminator, so a 4095-character path fits and a
// 4096-character path is not registered.
constexpr std::size_t TemporaryPathCapacity = 4096;
struct TemporarySlot {
    std::atomic<int> State{0};
    char Path[TemporaryPathCapacity] = {};
};
// The handler reads State, and only lock-free atomics may be used from a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);
TemporarySlot temporarySlots[TemporarySlotCount];

// The slot that now holds `path`; -1 when none is free or the path is too long
// (that temporary is then only removed by the write itself).
int RegisterTemporary(const std::string& path) {
    if (path.size() >= TemporaryPathCapacity) {
        return -1;
    }
    for (std::size_t i = 0; i < TemporarySlotCount; ++i) {
        int expected = 0;
        // A slot is claimed by moving it from 0 to 1 before the copy, so neither another thread
        // nor the handler ever sees a half-copied path; state 2 is set only after the copy.
        if (temporarySlots[i].State.compare_exchange_strong(expected, 1)) {
            std::memcpy(temporarySlots[i].Path, path.c_str(), path.size() + 1);
            temporarySlots[i].State.store(2);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void UnregisterTemporary(const std::string& path) {
    for (TemporarySlot& slot : temporarySlots) {
        int expected = 2;
        // The load and strcmp pick a candidate, and the 2-to-1 exchange lets only one thread free
        // it; only the first matching slot is released.
        if (slot.State.load() == 2 && std::strcmp(slot.Path, path.c_str()) == 0 &&
            slot.State.compare_exchange_strong(expected, 1)) {
            slot.State.store(0);
            return;
        }
    }
}

extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
    for (TemporarySlot& slot : temporarySlots) {
        if (slot.State.load() == 2) {
            ::unlink(slot.Path);
        }
    }
    // The handler was installed with SA_RESETHAND: the signal, delivered again
    // once this handler returns, ends the process as it would have.
    ::raise(signalNumber);
}

// The process id in a name of TemporaryFileName's form; 0 for other names.
long TemporaryOwner(std::string_view name) {
    // Accepts names of the form prefix, pid digits, '-', counter digits, suffix.
    // TemporaryFileName(123, 7) parses back to 123.
    if (name.size() <= TemporaryPrefix.size() + TemporarySuffix.size() ||
        name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix ||
        name.substr(name.size() - TemporarySuffix.size()) != TemporarySuffix) {
        return 0;
    }
    name = name.substr(TemporaryPrefix.size(),
                       name.size() - TemporaryPrefix.size() - TemporarySuffix.size());
    const std::size_t dash = name.find('-');
    // Rejects an empty pid or counter and caps the pid part at 18 digits.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 18) {
        return 0;
    }
    long pid = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == dash) {
            continue;
        }
        if (c < '0' || c > '9') {
            return 0;
        }
        // Counter digits are checked but not accumulated; only the pid part is summed.
        if (i < dash) {
            pid = pid * 10 + (c - '0');
        }
    }
    return pid;
}

bool ProcessRuns(long pid) {
    // Signal 0 only probes whether the process exists. Any error other than ESRCH, such as EPERM
    // for another user's process, counts as running, so only files whose owner is known to be gone
    // are removed.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Each folder is cleaned once a process: a batch writing thousands of reports
// into one folder does not scan it thousands of times.
void RemoveStaleTemporariesOnce(const std::string& folder) {
    // The static mutex and set are shared by all threads. The folder is recorded before the scan,
    // so a concurrent caller for the same folder returns at once. Folders compare as literal
    // strings, so "out" and "out/" are scanned separately.
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!cleaned.insert(folder).second) {
            return;
        }
    }
    RemoveStaleTemporaries(folder);
}

} // namespace

// A pid of 42 and a counter of 0 give the prefix, then "42-0", then the suffix.
std::string TemporaryFileName(long pid, unsigned counter) {
    return std::string(TemporaryPrefix) + std::to_string(pid) + "-" + std::to_string(counter) +
           std::string(TemporarySuffix);
}

void RemoveStaleTemporaries(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    const long self = static_cast<long>(::getpid());
    // The root folder gets a single slash rather than "//".
    const std::string prefix = folder == "/" ? std::string("/") : folder + "/";
    while (const dirent* entry = ::readdir(directory)) {
        const long owner = TemporaryOwner(entry->d_name);
        // Owner 0 marks a name that is not a temporary. This process's own files are skipped
        // because they may still be being written.
        if (owner <= 0 || owner == self || ProcessRuns(owner)) {
            continue;
        }
        // A process of the same id on another machine sharing the folder
        // still holds its lock.
        const std::string path = prefix + entry->d_name;
        // O_NOFOLLOW skips symbolic links, and O_NONBLOCK keeps the open from waiting on a FIFO.
        const int fd =
            ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        // Only a regular file whose exclusive lock can be taken is unlinked.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(directory);
}

void RemoveTemporariesOnSignals() {
    // SA_RESETHAND restores the default action when the handler is entered; any earlier handlers
    // for these three signals are replaced.
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

std::optional<std::string> PosixReportFileSystem::CreateTemporary(const std::string& folder,
                                                                  const std::string& fileName,
                                                                  int& handle,
                                                                  std::string& temporaryPath) {
    static_cast<void>(fileName); // the temporary's name is short whatever the report's
    // Stale temporaries are cleared before this one is created, once per folder.
    RemoveStaleTemporariesOnce(folder);
    const std::string prefix = folder == "/" ? std::string("/") : folder + "/";
    const long pid = static_cast<long>(::getpid());
    // Up to 100 candidates are tried. Only EEXIST moves on to the next counter, any other error
    // returns at once, and after 100 collisions EEXIST's text is returned.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            prefix + TemporaryFileName(pid, temporaryCounter.fetch_add(1));
        // Registered before it exists: a signal between the two steps finds
        // nothing to remove rather than missing a file.
        RegisterTemporary(candidate);
        // O_EXCL makes the open create a new file rather than reuse an existing one; the 0666 mode
        // is reduced by the umask.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            handle = fd;
            temporaryPath = candidate;
            return std::nullopt;
        }
        const int error = errno;
        // Freeing the failed candidate's slot keeps repeated collisions from filling the table.
        UnregisterTemporary(candidate);
        if (error != EEXIST) {
            return Reason(error);
        }
    }
    return Reason(EEXIST);
}

std::optional<std::string> PosixReportFileSystem::Write(int handle, std::string_view bytes) {
    // write may take fewer bytes than asked, so the view advances by what was written. EINTR
    // retries, and a return of 0 is reported as EIO so the loop cannot spin.
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Reason(errno);
        }
        if (written == 0) {
            return Reason(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<std::string> PosixReportFileSystem::Close(int handle) {
    std::optional<std::string> failure;
    // fsync runs before the rename so the data reaches the disk first. EINVAL and EROFS, returned
    // where syncing is not supported, are not treated as failures.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) {
        failure = Reason(errno);
    }
    // An fsync failure takes precedence, and EINTR from close is not reported.
    if (::close(handle) != 0 && !failure && errno != EINTR) {
        failure = Reason(errno);
    }
    return failure;
}

std::optional<std::string> PosixReportFileSystem::Replace(const std::string& from,
                                                          const std::string& target) {
    // An existing report that cannot be opened for writing stays: replacing it
    // by a rename would bypass its protection.
    const int existing = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // The report is opened only to test whether it can be written, and is closed at once; ENOENT
    // means there is no report yet, and the rename goes ahead.
    if (existing >= 0) {
        ::close(existing);
    } else if (errno != ENOENT) {
        return Reason(errno);
    }
    // The temporary lives in the target's folder, so the rename stays within one file system and
    // readers see either the old report or the new one.
    if (::rename(from.c_str(), target.c_str()) != 0) {
        return Reason(errno);
    }
    // After the rename the temporary path no longer exists, so its slot is freed.
    UnregisterTemporary(from);
    return std::nullopt;
}

void PosixReportFileSystem::Remove(const std::string& path) {
    ::unlink(path.c_str());
    UnregisterTemporary(path);
}

ReportFileSystem& DefaultReportFileSystem() {
    // One instance serves the whole process.
    static PosixReportFileSystem fileSystem;
    return fileSystem;
}

std::optional<std::string> WriteReportBlocks(const std::string& path,
                                             const std::vector<std::string>& blocks,
                                             ReportFileSystem& fileSystem) {
    // Each failure message names the target, as in: Cannot create file "out/x_GM.csv". followed by
    // the reason.
    auto fail = [&path](const std::string& reason) {
        return std::optional<std::string>("Cannot create file \"" + path + "\". " + reason);
    };
    int handle = -1;
    std::string temporaryPath;
    if (auto failure = fileSystem.CreateTemporary(FolderOfPath(path), FileNameOfPath(path), handle,
                                                  temporaryPath)) {
        return fail(*failure);
    }
    std::optional<std::string> failure;
    // Writing stops at the first block that fails.
    for (const std::string& block : blocks) {
        failure = fileSystem.Write(handle, block);
        if (failure) {
            break;
        }
    }
    // Close runs even after a failed write, so the handle is always released; its failure is
    // reported only when no write failed.
    if (auto closeFailure = fileSystem.Close(handle); closeFailure && !failure) {
        failure = closeFailure;
    }
    if (!failure) {
        failure = fileSystem.Replace(temporaryPath, path);
    }
    // On any failure the temporary is removed and the target is left as it was.
    if (failure) {
        fileSystem.Remove(temporaryPath);
        return fail(*failure);
    }
    return std::nullopt;
}

std::optional<std::string> WriteReportFile(const std::string& path, const ReportLines& lines,
                                           ReportFileSystem& fileSystem) {
    return WriteReportBlocks(path, lines.Blocks(), fileSystem);
}

std::optional<std::string> WriteReportFile(const std::string& path,
                                           const std::vector<std::string>& lines,
                                           ReportFileSystem& fileSystem) {
    // A plain vector of lines is first wrapped by MakeReportLines, then written through the same
    // path.
    return WriteReportFile(path, MakeReportLines(lines), fileSystem);
}
