// The unit generator: header fields + description + clock -> the whole Object Pascal unit, from
// "unit" to "end.", as 8-bit Windows-1252 bytes with CR LF after every line.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "model/model.h"

namespace wfold {

// The six header texts, as held by the main window's fields.
struct UnitHeader {
    std::string ComponentName;
    std::string AncestorName;
    std::string PalettePage;
    std::string AuthorText;
    std::string EmailText;
    std::string CopyrightText;
};

// Where the generator reads the local date and time. The year is read once at the start of a run;
// the clock text each time a line that holds it is written.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int CurrentYear() = 0;
    // The user's short date; then, unless the time of day is exactly 00:00:00, a space and the
    // long time.
    virtual std::string ClockText() = 0;
};

// Formats a broken-down local time as the clock text: strftime "%x", and " " + "%X" unless the
// time is midnight. In the C/POSIX locale (C.UTF-8 and the like included), which carries no
// regional preference, the short date is dd/mm/yyyy and the long time hh:mm:ss. The program is
// expected to have called setlocale(LC_ALL, "") so that LC_TIME is the user's. The text comes in
// the character set of the LC_TIME locale and is given in Windows-1252, as every text of the unit.
std::string FormatClockText(const std::tm& local);

// Converts a text in the character set `charset` (as nl_langinfo(CODESET) names it, "UTF-8",
// "ISO-8859-7", "EUC-JP", ...) to Windows-1252: a character the code page cannot hold, and every
// byte that is no character of that set, becomes '?'. A charset the C library does not know
// leaves the ASCII characters and makes every other byte '?'.
std::string LocaleTextToAnsi(std::string_view text, const char* charset);

// The real clock: local time of the machine, or the instant in SOURCE_DATE_EPOCH when the caller
// passes one (reproducible output).
class SystemClock : public Clock {
public:
    SystemClock() = default;
    explicit SystemClock(std::time_t fixedInstant) : fixed_(true), instant_(fixedInstant) {}
    int CurrentYear() override;
    std::string ClockText() override;

private:
    std::tm Now() const;
    bool fixed_ = false;
    std::time_t instant_ = 0;
};

// Writes the whole unit. `propertyCount` is the number of entries of the property chooser.
std::string GenerateUnit(const UnitHeader& header, const TDescription& description,
                         std::size_t propertyCount, Clock& clock);

// The same unit, handed to `sink` in order in pieces of whole lines, each about `chunkBytes` long
// (the last one shorter); the pieces joined are exactly the text GenerateUnit returns. Made for
// writing a large unit to a file: only one piece is held in memory, where a unit of 100,000
// properties is tens of megabytes whose fresh pages cost more to touch than to fill.
using UnitSink = std::function<void(std::string_view piece)>;
void GenerateUnitTo(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                    Clock& clock, const UnitSink& sink, std::size_t chunkBytes = 1 << 16);

}  // namespace wfold
