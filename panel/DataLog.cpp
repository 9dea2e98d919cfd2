#include "DataLog.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include "DiagnosticModes.h"
#include "FaultLog.h"
#include "FileIo.h"
#include "MediaListing.h"
#include "ReadMVBData.h"
#include "WarningPopup.h"

namespace {

const std::size_t kListingLimit = 200;
const char* const kRule = "\n-+-+-+-+-+-+-+";
// A stick folder is looked at up to this many entries for the leftovers of
// earlier copies.
const std::size_t kStickEntryLimit = 4096;

enum UsbState : unsigned short { kStickPresent = 1, kCopied = 2, kExportRunning = 3 };

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True while the open folder is still the one that `name` under the media
// root names: same file, and not removed.
bool StillOnTheStick(int root, const std::string& name, int folder)
{
    struct stat opened{}, now{};
    return ::fstat(folder, &opened) == 0 && opened.st_nlink > 0 &&
           ::fstatat(root, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, now);
}

// FAT's mark in statfs: its files end at 4 GB less a byte.
constexpr long kFatMagic = 0x4d44;

// Whether the stick's file system can take a file of `size` bytes, and has
// the room for it beside what it holds (the earlier copy stays until the
// new one is whole). The C library gives the bits of a file's size: 32 for
// FAT, and 32 too for a file system it does not know (exFAT, tmpfs), whose
// files go far beyond; so 32 bits limit a file only where the stick is FAT.
fileio::Outcome StickTakes(int folder, std::uint64_t size)
{
    const long bits = ::fpathconf(folder, _PC_FILESIZEBITS);
    struct statfs kind {};
    const bool fat = ::fstatfs(folder, &kind) == 0 && kind.f_type == kFatMagic;
    if (bits > 0 && bits < 64 && (bits > 32 || fat)) {
        const std::uint64_t most = (std::uint64_t(1) << bits) - 1;
        if (size > most) return fileio::Outcome::Because(fileio::Refusal::FileSizeLimit, most);
    }
    struct statvfs room {};
    if (::fstatvfs(folder, &room) == 0 && room.f_frsize > 0) {
        const std::uint64_t blocks = room.f_bavail;
        const std::uint64_t free = blocks > std::numeric_limits<std::uint64_t>::max() / room.f_frsize
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : blocks * room.f_frsize;
        if (size > free) return fileio::Outcome::Because(fileio::Refusal::NoRoom, free);
    }
    return fileio::Outcome();
}

// What a copy would have printed and reported, in order: said on the main
// loop once it has ended (the lines and reports are the main loop's).
class Sayings {
public:
    void Line(const std::string& text) { said_.push_back(Said{text, "", "", fileio::Outcome()}); }
    void Report(const std::string& path, const std::string& notDone, const fileio::Outcome& outcome)
    {
        said_.push_back(Said{"", path, notDone, outcome});
    }
    void Say() const
    {
        for (const Said& said : said_) {
            if (said.path.empty())
                std::cout << said.line << std::endl;
            else
                fileio::Report(said.path, said.notDone, said.outcome);
        }
    }

private:
    struct Said {
        std::string line, path, notDone;
        fileio::Outcome outcome;
    };
    std::vector<Said> said_;
};

// The log as it was at the key, opened on the main loop: the display
// appends its rows there too, so the copy ends after a whole row, and the
// rows of onsets during the copy wait for the next one.
struct OpenLog {
    fileio::Reader file;
    fileio::Outcome opened;
};

// Copies the log into the stick folder `name` of the media root, after
// removing what killed copies left there. Any failure removes the new file
// and leaves the stick as it was. True only when the whole copy is on the
// stick under its name.
bool CopyToStick(int root, const std::string& rootPath, const std::string& name, const OpenLog& log,
                 const std::atomic<bool>& stop, Sayings& said)
{
    const std::string stick = rootPath + "/" + name;
    fileio::Descriptor folder;
    const fileio::Outcome opened = fileio::OpenFolder(name, folder, false, root);
    said.Report(stick, "not a stick", opened);
    if (!opened.ok()) return false;
    said.Report(faultlog::kLogFile, "not copied", log.opened);
    if (!log.opened.ok()) return false;
    const std::size_t left = fileio::RemoveLeftovers(folder.get(), faultlog::kLogFile, kStickEntryLimit);
    if (left > 0) said.Line(stick + ": " + std::to_string(left) + " left by earlier copies removed");
    // A log the stick cannot hold is refused before a byte is written.
    const fileio::Outcome takes =
        StickTakes(folder.get(), static_cast<std::uint64_t>(log.file.Opened().st_size));
    said.Report(stick + "/" + faultlog::kLogFile, "not written", takes);
    if (!takes.ok()) return false;
    const fileio::Outcome copied =
        fileio::Replace(folder.get(), faultlog::kLogFile, log.file, datalog::Write, [&stop] { return !stop; });
    said.Report(stick + "/" + faultlog::kLogFile, "not written", copied);
    return copied.ok() && StillOnTheStick(root, name, folder.get());
}

// The copy onto the first stick of `names` that takes it.
struct Copy {
    OpenLog log;
    Sayings said;
    bool copied = false;
};

void CopyToFirstStick(const std::string& root, const std::vector<std::string>& names, const std::atomic<bool>& stop,
                      Copy& copy)
{
    // The media root is the cab's own folder, followed when it is a link.
    fileio::Descriptor rootFolder;
    const bool rootOpen = fileio::OpenFolder(root, rootFolder, true).ok();
    for (const std::string& name : names) {
        if (stop) return;
        copy.said.Line("cp " + std::string(faultlog::kLogFile) + " " + root + "/" + name + "/" + faultlog::kLogFile +
                       kRule);
        if (rootOpen && CopyToStick(rootFolder.get(), root, name, copy.log, stop, copy.said)) {
            copy.copied = true;
            return;
        }
    }
}

}  // namespace

namespace datalog {

fileio::WriteFunction Write = &::write;

std::vector<std::string> VolumeNames(const std::string& listing)
{
    std::vector<std::string> names;
    std::string name;
    for (unsigned char byte : listing) {
        if (byte >= 0x30 && byte <= 0x7A) {
            name += static_cast<char>(byte);
        } else if (name.size() > 3) {
            names.push_back(name);
            name.clear();
        }
    }
    return names;
}

}  // namespace datalog

DataLog::DataLog()
{
    Initialaization();
}

DataLog::~DataLog()
{
    m_RowsWritten.disconnect();
}

void DataLog::Initialaization() {}

int DataLog::findUsb()
{
    if (Copying()) return 0;   // one copy at a time; its result comes
    ReadMVBData::getInstance()->UsbCopyStatus = kExportRunning;
    return findUsb1();
}

int DataLog::findUsb1()
{
    ReadMVBData* store = ReadMVBData::getInstance();
    if (store->FunctionKeyMode != FunctionKeyCopy) {
        // f3: nothing to copy
        if (store->UsbCopyStatus != kCopied) store->UsbCopyStatus = kStickPresent;
        return 0;
    }
    if (WarningPopup::AnyRowWaitsForTheRead()) {
        // An onset's row waits for the log's read: the copy waits for it.
        m_WaitingForRows = true;
        if (!m_RowsWritten.connected())
            m_RowsWritten = WarningPopup::signal_rows_written().connect(sigc::mem_fun(*this, &DataLog::RowsWritten));
        return 0;
    }
    Export();
    return 0;
}

void DataLog::RowsWritten()
{
    if (!m_WaitingForRows || WarningPopup::AnyRowWaitsForTheRead()) return;
    m_WaitingForRows = false;
    m_RowsWritten.disconnect();
    Export();
}

// The copy onto the first stick under the media root, in the background.
void DataLog::Export()
{
    ReadMVBData* store = ReadMVBData::getInstance();
    std::string listing;
    if (!cabmedia::ListMediaRoot(listing)) {
        std::cout << "USB NOT FOUND\r" << std::endl;
    } else {
        const std::string::size_type end = listing.find('\xFF');
        listing = listing.substr(0, std::min(end, kListingLimit));
        std::cout << kRule << std::endl << listing << kRule << std::endl;
        const std::vector<std::string> names = datalog::VolumeNames(listing);
        if (!names.empty()) {
            // The copy in the background; its end says what happened and
            // sets the state (until then 3, which the stick detection leaves).
            auto copy = std::make_shared<Copy>();
            copy->log.opened = copy->log.file.Open(faultlog::kLogFile, faultlog::kLogLimits.bytes);
            const std::string root = cabmedia::MediaRoot();
            m_Copy.Start([copy, root, names](const std::atomic<bool>& stop) { CopyToFirstStick(root, names, stop, *copy); },
                         [copy] {
                             copy->said.Say();
                             ReadMVBData::getInstance()->UsbCopyStatus = copy->copied ? kCopied : kStickPresent;
                         });
            return;
        }
    }
    if (store->UsbCopyStatus != kCopied) store->UsbCopyStatus = kStickPresent;
}
