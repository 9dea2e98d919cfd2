#include "StartChecks.h"

#include "FaultLog.h"
#include "FileIo.h"
#include "SettingsFiles.h"

#include <pango/pangocairo.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace startchecks {

namespace {

const char kPictureFolder[] = "Images";
const char kLookUpTable[] = "LookUpError.csv";

std::string WorkingFolder()
{
    char* cwd = ::getcwd(nullptr, 0);
    const std::string folder = cwd ? cwd : ".";
    std::free(cwd);
    return folder;
}

// Where to copy a missing thing from.
std::string CopyFrom(const std::string& installed, const std::string& name)
{
    return installed.empty() ? "copy " + name + " from the install's share/cabdisplay/ there"
                             : "copy " + installed + "/" + name + " there";
}

// The process holding a whole-file lock on the file `held` (from the
// kernel's list of locks), or 0 when the list does not say.
long LockHolder(const struct stat& held)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters are "1: -> FLOCK ..."
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> number >> kind >> mode >> access >> pid >> file) || kind != "FLOCK")
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 && major == ::major(held.st_dev) &&
            minor == ::minor(held.st_dev) && inode == held.st_ino && pid > 0)
            return pid;
    }
    return 0;
}

// The font the screens' texts fall back to.
const char kScreenFont[] = "Sans 12";

}  // namespace

std::string HoldWorkingDirectory(bool& another)
{
    another = false;
    // The folder itself is locked: nothing is left in it, a folder this
    // user may not write is held too, and a second name for the folder (a
    // link) finds the same lock. The lock lives while this process does;
    // the programs it starts do not inherit it.
    static int held = -1;
    if (held >= 0)
        return "";
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
        held = folder;
        return "";
    }
    const int error = errno;
    if (folder >= 0 && error == EWOULDBLOCK) {
        struct stat entry;
        const long pid = ::fstat(folder, &entry) == 0 ? LockHolder(entry) : 0;
        ::close(folder);
        another = true;
        return WorkingFolder() + ": another display runs in this working directory" +
               (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
               ": end it first, or start this display in another folder";
    }
    if (folder >= 0)
        ::close(folder);
    return WorkingFolder() + ": the working directory cannot be held for this display alone (" +
           std::strerror(error) + "): a second display started here would not be stopped; let this user read the folder";
}

std::string NoXDisplay(const char* display)
{
    const std::string asked = display && *display ? std::string("DISPLAY=\"") + display + "\" cannot be opened"
                                                  : std::string("DISPLAY is not set");
    return "No X display: " + asked + ": start the display from the cab's X session (or set DISPLAY to it)";
}

std::string Fonts()
{
    // The toolkit's font map, as the screens will use it: without a single
    // font it finds nothing for the generic family the screens fall back to.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* description = pango_font_description_from_string(kScreenFont);
    PangoFont* font = pango_font_map_load_font(map, context, description);
    const bool found = font != nullptr;
    if (font)
        g_object_unref(font);
    pango_font_description_free(description);
    g_object_unref(context);
    if (found)
        return "";
    const char* configuration = std::getenv("FONTCONFIG_FILE");
    return std::string("No fonts: the toolkit finds no font for the screens' texts: install fonts-dejavu-core and "
                       "fonts-liberation (apt-get install --no-install-recommends fonts-dejavu-core fonts-liberation)") +
           (configuration && *configuration
                ? std::string(", or mend the font configuration FONTCONFIG_FILE names (\"") + configuration + "\")"
                : std::string());
}

std::vector<std::string> WorkingDirectory(const std::string& installed)
{
    std::vector<std::string> lines;
    const std::string here = WorkingFolder();
    if (::access(".", W_OK | X_OK) != 0)
        lines.push_back(here + ": the working directory cannot be written (" + std::strerror(errno) +
                        "): fault rows, wheel diameters and the inching speed are not kept; start the display "
                        "in a folder this user may write");
    struct stat entry;
    std::string missing;
    if (::stat(kPictureFolder, &entry) != 0)
        missing = std::strerror(errno);
    else if (!S_ISDIR(entry.st_mode))
        missing = "not a folder";
    if (!missing.empty())
        lines.push_back(here + "/" + kPictureFolder + ": no picture folder (" + missing +
                        "): the display runs without its pictures; " + CopyFrom(installed, kPictureFolder));
    if (::stat(kLookUpTable, &entry) != 0 && errno == ENOENT)
        lines.push_back(here + "/" + kLookUpTable + ": no fault look-up table: faults are shown and logged "
                        "without their texts; " + CopyFrom(installed, kLookUpTable));
    // The store says "File not found" for each of these: this line says which.
    const struct {
        const char* name;
        const char* what;
    } settings[] = {{settingsfiles::kWheelDiameterFile, "the wheel diameters start at 0"},
                    {settingsfiles::kActualSpeedFile, "the inching speed starts at 0"}};
    for (const auto& file : settings)
        if (::lstat(file.name, &entry) != 0 && errno == ENOENT)
            lines.push_back(here + "/" + file.name + ": not written yet (\"File not found\" below): " + file.what +
                            " until one is set");
    return lines;
}

std::string DiagnosticsLog()
{
    const char* const name = faultlog::kLogFile;
    struct stat entry;
    fileio::Outcome outcome;
    if (::lstat(name, &entry) != 0) {
        if (errno == ENOENT)
            return "";
        outcome = fileio::Outcome::FromErrno(errno);
    } else if (fileio::RefusalForKind(entry.st_mode) != fileio::Refusal::None) {
        outcome = fileio::Outcome::Because(fileio::RefusalForKind(entry.st_mode));
    } else {
        // Opened as a row is appended, and closed again untouched.
        const int fd = ::open(name, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return "";
        }
        outcome = fileio::Outcome::FromErrno(errno);
    }
    const bool aFile = outcome.refusal == fileio::Refusal::Failed;
    return WorkingFolder() + "/" + name + ": cannot be appended to (" + fileio::Reason(outcome) +
           "): fault rows are not on the disk until it can be; " +
           (aFile ? std::string("make ") + name + " writable by the display's user"
                  : std::string("move it away (the display then starts a new log there)"));
}

std::string InstalledDataFolder()
{
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return "";
    program[length] = '\0';
    std::string folder(program);
    folder = folder.substr(0, folder.rfind('/')) + "/" CABDISPLAY_BIN_TO_DATA;
    char resolved[PATH_MAX];
    struct stat entry;
    if (!::realpath(folder.c_str(), resolved) || ::stat(resolved, &entry) != 0 || !S_ISDIR(entry.st_mode))
        return "";
    return resolved;
}

}  // namespace startchecks
