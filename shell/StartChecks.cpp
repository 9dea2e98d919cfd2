#include "StartChecks.h"

#include "SettingsFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace startchecks {

namespace {

const char kKeypadVariable[] = "CABDISPLAY_KEYPAD";
const char kDefaultKeypad[] = "/dev/ttyS1";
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

}  // namespace

std::string KeypadLine()
{
    const char* given = std::getenv(kKeypadVariable);
    const std::string path = given && *given ? given : kDefaultKeypad;
    struct stat line;
    if (::stat(path.c_str(), &line) != 0)
        return path + ": no keypad line there (" + std::strerror(errno) + "): set " + kKeypadVariable +
               " to the keypad's serial line (the default is " + kDefaultKeypad + ")";
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        const int error = errno;
        const group* owners = ::getgrgid(line.st_gid);
        const std::string group = owners ? std::string("\"") + owners->gr_name + "\"" : "of the device";
        return path + ": the keypad line may not be opened by this user (" + std::strerror(error) +
               "): add the user to the group " + group + ", or give the line to the user by a udev rule";
    }
    return "";
}

std::string NoXDisplay(const char* display)
{
    const std::string asked = display && *display ? std::string("DISPLAY=\"") + display + "\" cannot be opened"
                                                  : std::string("DISPLAY is not set");
    return "No X display: " + asked + ": start the display from the cab's X session (or set DISPLAY to it)";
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
