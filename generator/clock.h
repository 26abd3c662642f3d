// The local date and time that a generated unit carries.
#pragma once

#include <ctime>
#include <string>

namespace wfold {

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

}  // namespace wfold
