#include "generator/clock.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <string_view>

#include "generator/encoding.h"

namespace wfold {

namespace {

// The C and POSIX locales (with or without a character set) carry no regional date preference.
bool IsNeutralTimeLocale() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    if (name == nullptr) return true;
    const std::string_view n(name);
    if (n == "C" || n == "POSIX") return true;
    return n.starts_with("C.");  // C.UTF-8, C.utf8
}

std::string Strftime(const char* format, const std::tm& local) {
    for (std::size_t size = 64; size <= 4096; size *= 4) {
        std::string out(size, '\0');
        const std::size_t n = std::strftime(out.data(), out.size(), format, &local);
        if (n > 0) {
            out.resize(n);
            return out;
        }
    }
    return {};
}

}  // namespace

std::string FormatClockText(const std::tm& local) {
    const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    std::string text;
    if (IsNeutralTimeLocale()) {
        text = Strftime("%d/%m/%Y", local);
        if (!midnight) text += Strftime(" %H:%M:%S", local);
    } else {
        text = Strftime("%x", local);
        if (!midnight) text += ' ' + Strftime("%X", local);
    }
    // strftime writes in the character set of the LC_TIME locale (UTF-8 in most locales today),
    // which may differ from the one of LC_CTYPE.
    const char* charset = nl_langinfo(CODESET);
    const locale_t time = ::newlocale(LC_CTYPE_MASK, std::setlocale(LC_TIME, nullptr), locale_t(nullptr));
    if (time != locale_t(nullptr)) charset = nl_langinfo_l(CODESET, time);
    text = LocaleTextToAnsi(text, charset);
    if (time != locale_t(nullptr)) ::freelocale(time);
    return text;
}

std::tm SystemClock::Now() const {
    const std::time_t instant = fixed_ ? instant_ : std::time(nullptr);
    std::tm local{};
    localtime_r(&instant, &local);
    return local;
}

int SystemClock::CurrentYear() {
    return Now().tm_year + 1900;
}

std::string SystemClock::ClockText() {
    return FormatClockText(Now());
}

}  // namespace wfold
