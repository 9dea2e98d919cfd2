/*
 * Turns errno values and file kinds into Outcome refusals and renders them as short English
 * reasons. A process-wide Reporter prints each reason once for each path and action. Report
 * remembers the last cause it printed for each pair, so repeated refreshes stay quiet until the
 * cause changes or an ok outcome clears the pair. FolderOf and NameOf split a path at its last
 * slash.
 */
#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace fileio {

namespace {

// Writes a byte count in the largest unit that divides it exactly. Examples: 2048 gives "2 KB",
// 1536 gives "1536 bytes", 3145728 gives "3 MB", and 4294967295, one byte short of 4096 MB, gives
// "4096 MB less a byte".
std::string Bytes(std::uint64_t bytes)
{
    const std::uint64_t kKilo = 1024, kMega = 1024 * 1024;
    // A limit of a power of two less a byte (4 GB on FAT).
    if (bytes + 1 >= kMega && (bytes + 1) % kMega == 0)
        return Bytes(bytes + 1) + " less a byte";
    if (bytes >= kMega && bytes % kMega == 0)
        return std::to_string(bytes / kMega) + " MB";
    if (bytes >= kKilo && bytes % kKilo == 0)
        return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

// ENOENT and ENOTDIR both mean the path leads to no entry, and ELOOP is what an O_NOFOLLOW open
// gives on a link. Any other errno is kept in `error` so Reason can print it with strerror.
Outcome Outcome::FromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Because(Refusal::Missing);
    case ELOOP:
        return Because(Refusal::Link);
    case ENXIO:  // a pipe without a reader, a device without its driver
        return Because(Refusal::Device);
    default:
        return Outcome{Refusal::Failed, error, 0};
    }
}

// TooLarge, FileSizeLimit and NoRoom print `limit` through Bytes, and DamagedLines reads its line
// count from `error`. Example: 5 lines with 2 blank and a limit of 1048576 give "5 damaged lines
// skipped (2 blank, 3 longer than 1 MB)".
std::string Reason(const Outcome& outcome)
{
    switch (outcome.refusal) {
    case Refusal::None: return "done";
    case Refusal::Missing: return "missing";
    case Refusal::Link: return "a symbolic link, not followed";
    case Refusal::Folder: return "a folder, not a file";
    case Refusal::Pipe: return "a named pipe, not a file";
    case Refusal::Device: return "a device, not a file";
    case Refusal::Socket: return "a socket, not a file";
    case Refusal::NotAFolder: return "not a folder";
    case Refusal::Swapped: return "replaced by another file while it was opened";
    case Refusal::TooLarge: return "larger than " + Bytes(outcome.limit);
    case Refusal::TooManyEntries: return "more than " + std::to_string(outcome.limit) + " entries";
    case Refusal::Failed: return std::strerror(outcome.error);
    case Refusal::DamagedLines: {
        const int lines = outcome.error, blank = outcome.blank, longer = lines - blank;
        if (blank <= 0)
            return std::to_string(lines) + (lines == 1 ? " line" : " lines") + " longer than " + Bytes(outcome.limit) +
                   " skipped";
        std::string text = std::to_string(lines) + (lines == 1 ? " damaged line" : " damaged lines") + " skipped (" +
                           std::to_string(blank) + " blank";
        if (longer > 0) text += ", " + std::to_string(longer) + " longer than " + Bytes(outcome.limit);
        return text + ")";
    }
    case Refusal::FileSizeLimit:
        return "longer than its file system takes for one file (" + Bytes(outcome.limit) + ")";
    case Refusal::NoRoom:
        return "longer than the room left there (" + Bytes(outcome.limit) + ")";
    }
    // Reached only for a refusal value that matches none of the cases above.
    return "refused";
}

// Anything that is not a regular file, link, folder, pipe or socket, such as a character or block
// device, counts as a device.
Refusal RefusalForKind(mode_t mode)
{
    if (S_ISREG(mode)) return Refusal::None;
    if (S_ISLNK(mode)) return Refusal::Link;
    if (S_ISDIR(mode)) return Refusal::Folder;
    if (S_ISFIFO(mode)) return Refusal::Pipe;
    if (S_ISSOCK(mode)) return Refusal::Socket;
    return Refusal::Device;
}

// Prints a refusal for the pair (path, notDone) only when its cause (refusal plus errno) differs
// from the last one printed for that pair, and returns whether it printed. An ok outcome forgets
// the pair, so the next failure prints again. Missing is never printed and leaves the memory as it
// was.
bool Reporter::Report(const std::string& path, const std::string& notDone, const Outcome& outcome,
                      const std::string& then)
{
    if (outcome.ok() && said_.empty()) return false;  // the usual case, at every refresh: nothing to forget
    const std::pair<std::string, std::string> key(path, notDone);
    if (outcome.ok()) {
        said_.erase(key);
        return false;
    }
    if (outcome.refusal == Refusal::Missing)
        return false;
    const std::pair<Refusal, int> cause(outcome.refusal, outcome.error);
    const auto said = said_.find(key);
    if (said != said_.end() && said->second == cause)
        return false;
    said_[key] = cause;
    if (outcome.refusal == Refusal::DamagedLines)
        std::cout << path << ": " << Reason(outcome) << std::endl;
    else
        std::cout << path << ": " << notDone << ": " << Reason(outcome) << then << std::endl;
    return true;
}

namespace {

Reporter& ProcessReporter()
{
    // Never destroyed, so a Report made while static objects are being torn down still finds it.
    static Reporter* reporter = new Reporter;  // lives as long as the process
    return *reporter;
}

}  // namespace

bool Report(const std::string& path, const std::string& notDone, const Outcome& outcome, const std::string& then)
{
    return ProcessReporter().Report(path, notDone, outcome, then);
}

void ForgetReported() { ProcessReporter().Forget(); }

// Examples: "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Returns everything after the last slash: "a/b" gives "b", and a path ending in a slash gives an
// empty name.
std::string NameOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace fileio
