/*
 * Formats, parses, loads and saves the two settings files. A save formats into a stack buffer,
 * KeptFile::Save decides whether a recent failure of the same text defers it, and WriteIfChanged
 * then compares with the file on disk before replacing it through the file layer. A load reads the
 * whole file through LoadText and parses it; text that does not parse leaves the caller's values
 * as they were. Numbers are written and read under the C numeric locale, and retry pauses are
 * timed by a clock that tests may swap.
 */
#include "SettingsFiles.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include "FileIo.h"

namespace settingsfiles {

namespace {

// The files always use '.' as decimal point, whatever locale the toolkit set.
locale_t NumericCLocale()
{
    // Created once and never freed; when newlocale fails this is 0, and callers then use the
    // thread's current locale.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Runs printf-style formatting under the C numeric locale.
class CNumericScope {
public:
    // uselocale returns the thread's previous locale, which the destructor puts back; with no C
    // locale nothing is switched.
    CNumericScope() : previous_(NumericCLocale() ? uselocale(NumericCLocale()) : static_cast<locale_t>(0)) {}
    ~CNumericScope() { if (previous_) uselocale(previous_); }
private:
    locale_t previous_;
};

void PrintFileNotFound()
{
    std::fputs("File not found\n", stdout);
    std::fflush(stdout);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A bounded cursor over the file text.
struct Cursor {
    const char* at;
    const char* end;

    void SkipSpace() { while (at < end && IsSpace(*at)) ++at; }
    // A file saved by an editor that marks its text as UTF-8 starts with
    // the byte-order mark; the text after it counts.
    void SkipByteOrderMark() { Literal("\xEF\xBB\xBF"); }
    bool Literal(const char* text)
    {
        std::size_t n = std::strlen(text);
        if (static_cast<std::size_t>(end - at) < n || std::memcmp(at, text, n) != 0) return false;
        at += n;
        return true;
    }
    // "%hd": optional white space and sign, then digits; must fit 16 bits signed.
    bool Short(short& value)
    {
        SkipSpace();
        bool negative = false;
        if (at < end && (*at == '+' || *at == '-')) negative = (*at++ == '-');
        long v = 0;
        const char* digits = at;
        while (at < end && *at >= '0' && *at <= '9') {
            v = v * 10 + (*at++ - '0');
            if (v > 32768) return false;
        }
        // A sign or white space with no digits after it is not a number.
        if (at == digits) return false;
        if (negative) v = -v;
        if (v > 32767) return false;
        value = static_cast<short>(v);
        return true;
    }
};

constexpr const char* kBogieLabels[kBogies] = {
    "BOGIE1WHEELDIAMval1=", "BOGIE2WHEELDIAMval2=", "BOGIE3WHEELDIAMval3=",
    "BOGIE4WHEELDIAMval4=", "BOGIE5WHEELDIAMval5=", "BOGIE6WHEELDIAMval6=",
};
constexpr const char* kSpeedLabel = "ActualSpeedVal=";
constexpr float kMaxInchingSpeed = 6553.5f;  // 0xFFFF tenths

bool SameContent(const char* path, const char* text, std::size_t length)
{
    // A missing or unreadable file gives false here, so the text is written.
    char current[kMaxText];
    std::size_t currentLength = 0;
    if (!ReadText(path, current, currentLength)) return false;
    // A longer file fills the buffer, so it never compares equal to our text.
    return currentLength == length && std::memcmp(current, text, length) == 0;
}

}  // namespace

std::size_t FormatWheelDiameters(const unsigned short (&diameters)[kBogies], char (&text)[kMaxText])
{
    std::size_t length = 0;
    // A diameter of 65535 is written as the short -1 ("BOGIE1WHEELDIAMval1=-1"); parsing casts it
    // back to 65535.
    for (int i = 0; i < kBogies; ++i) {
        int n = std::snprintf(text + length, kMaxText - length, "%s%hd\n", kBogieLabels[i],
                              static_cast<short>(diameters[i]));
        length += static_cast<std::size_t>(n);
    }
    return length;
}

std::size_t FormatActualSpeed(float value, char (&text)[kMaxText])
{
    CNumericScope scope;
    // %f gives six decimals, so 12.5 becomes "ActualSpeedVal=12.500000".
    int n = std::snprintf(text, kMaxText, "%s%f", kSpeedLabel, static_cast<double>(value));
    if (n < 0) return 0;
    // On truncation snprintf returns the full length, so the result is clamped to the bytes
    // actually in the buffer.
    return static_cast<std::size_t>(n) < kMaxText ? static_cast<std::size_t>(n) : kMaxText - 1;
}

int ParseWheelDiameters(const char* text, std::size_t length, unsigned short (&diameters)[kBogies])
{
    Cursor c{text, text + length};
    c.SkipByteOrderMark();
    for (int i = 0; i < kBogies; ++i) {
        short value = 0;
        // Returns the index of the first value that failed; the values before it are already
        // stored.
        if (!c.Literal(kBogieLabels[i]) || !c.Short(value)) return i;
        diameters[i] = static_cast<unsigned short>(value);
        // Consumes the line break, or any white space, before the next label.
        c.SkipSpace();
    }
    return kBogies;
}

bool ParseActualSpeed(const char* text, std::size_t length, float& value)
{
    Cursor c{text, text + length};
    c.SkipByteOrderMark();
    if (!c.Literal(kSpeedLabel)) return false;
    c.SkipSpace();
    // strtof needs a terminated string: copy the bounded rest.
    char number[64];
    // At most 63 bytes of the rest are copied, so longer number text is cut off.
    std::size_t n = static_cast<std::size_t>(c.end - c.at);
    if (n >= sizeof number) n = sizeof number - 1;
    std::memcpy(number, c.at, n);
    number[n] = '\0';
    char* stop = nullptr;
    errno = 0;
    float v = NumericCLocale() ? strtof_l(number, &stop, NumericCLocale()) : std::strtof(number, &stop);
    // Text after the number is ignored; only its start has to parse.
    if (stop == number || errno == ERANGE || !std::isfinite(v) || v < 0.0f || v > kMaxInchingSpeed)
        return false;
    value = v;
    return true;
}

bool ReadText(const char* path, char (&text)[kMaxText], std::size_t& length)
{
    return fileio::ReadInto(path, text, kMaxText, length).ok();
}

WriteResult WriteIfChanged(const char* path, const char* text, std::size_t length)
{
    if (SameContent(path, text, length)) return WriteResult::Unchanged;
    const fileio::Outcome written = fileio::Replace(path, text, length);
    // "File not found" is printed only when Report printed its line, so it also comes once per
    // cause.
    if (fileio::Report(path, "not written", written)) PrintFileNotFound();
    return written.ok() ? WriteResult::Written : WriteResult::Failed;
}

std::size_t RemoveLeftovers()
{
    fileio::Descriptor folder;
    if (!fileio::OpenFolder(".", folder, true).ok()) return 0;
    std::size_t removed = 0;
    for (const char* file : {kWheelDiameterFile, kActualSpeedFile}) {
        const std::size_t left = fileio::RemoveLeftovers(folder.get(), file, kFolderEntryLimit);
        if (left > 0) std::printf("%s: %zu left by earlier writes removed\n", file, left);
        removed += left;
    }
    std::fflush(stdout);
    return removed;
}

void SayNotUsed(const char* path, const char* what, const char* value, const char* range)
{
    std::printf("%s: %s %s outside %s, not used\n", path, what, value, range);
    std::fflush(stdout);
}

namespace {

// The file's text; false (with "File not found", and the reason for a
// refused file) when it cannot be read.
bool LoadText(const char* path, char (&text)[kMaxText], std::size_t& length)
{
    // Report prints nothing for a missing file, but "File not found" follows on any failure.
    const fileio::Outcome read = fileio::ReadInto(path, text, kMaxText, length);
    fileio::Report(path, "not read", read);
    if (read.ok()) return true;
    PrintFileNotFound();
    return false;
}

}  // namespace

bool LoadWheelDiameters(unsigned short (&diameters)[kBogies])
{
    char text[kMaxText];
    std::size_t length = 0;
    if (!LoadText(kWheelDiameterFile, text, length)) return false;
    // The count of parsed values is ignored: a partly matching file still returns true, and the
    // values after the mismatch are left as they were.
    ParseWheelDiameters(text, length, diameters);
    return true;
}

bool LoadActualSpeed(float& value)
{
    char text[kMaxText];
    std::size_t length = 0;
    if (!LoadText(kActualSpeedFile, text, length)) return false;
    // A speed that does not parse or is out of range leaves the value unchanged, yet the load
    // still counts as done.
    ParseActualSpeed(text, length, value);
    return true;
}

namespace {

long long MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RetryClock g_retryClock = &MonotonicMs;

// One of the two files, and its last failed write: what and when.
struct KeptFile {
    const char* path;
    bool failed;
    long long failedAtMs;
    std::size_t length;
    char text[kMaxText];

    // Writes the file when its text changed; a write that failed is not
    // tried again with the same text until kRetryMs have passed.
    WriteResult Save(const char* newText, std::size_t newLength)
    {
        const long long now = g_retryClock();
        // If a write of the same text failed at 1000 ms, a call at 5999 ms is Deferred and a call
        // at 6000 ms tries again; a different text is tried at once.
        if (failed && newLength == length && std::memcmp(newText, text, length) == 0 && now - failedAtMs < kRetryMs)
            return WriteResult::Deferred;
        const WriteResult result = WriteIfChanged(path, newText, newLength);
        // Unchanged and Written both clear the failure.
        failed = result == WriteResult::Failed;
        if (failed) {
            failedAtMs = now;
            length = newLength;
            // newLength fits, since every caller formats into a kMaxText buffer.
            std::memcpy(text, newText, newLength);
        }
        return result;
    }
};

KeptFile g_wheelFile{kWheelDiameterFile, false, 0, 0, {}};
KeptFile g_speedFile{kActualSpeedFile, false, 0, 0, {}};

}  // namespace

WriteResult SaveWheelDiameters(const unsigned short (&diameters)[kBogies])
{
    char text[kMaxText];
    std::size_t length = FormatWheelDiameters(diameters, text);
    return g_wheelFile.Save(text, length);
}

WriteResult SaveActualSpeed(float value)
{
    char text[kMaxText];
    std::size_t length = FormatActualSpeed(value, text);
    return g_speedFile.Save(text, length);
}

void SetRetryClock(RetryClock clock) { g_retryClock = clock ? clock : &MonotonicMs; }

// Clearing the flags is enough: Save looks at the stored text only while failed is set.
void ForgetFailedWrites()
{
    g_wheelFile.failed = false;
    g_speedFile.failed = false;
}

}  // namespace settingsfiles
