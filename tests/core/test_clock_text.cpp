// The clock text of the unit's Date and Build date lines in the user's locale: it reaches the
// unit in Windows-1252 like every other text, whatever character set the locale writes in.
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <string>

#include "generator/generator.h"

namespace wfold {
namespace {

TEST(ClockText, TheLocaleTextIsConvertedToTheCodePage) {
    const struct {
        const char* charset;
        std::string text, ansi;
    } cases[] = {
        {"UTF-8", "05/03/2001 14:30:00", "05/03/2001 14:30:00"},
        // ja_JP, zh_CN, ko_KR, el_GR with UTF-8: the characters the code page has no room for
        {"UTF-8",
         "2001\xE5\xB9\xB4"
         "03\xE6\x9C\x88"
         "05\xE6\x97\xA5 14\xE6\x99\x82"
         "30\xE5\x88\x86",
         "2001?03?05? 14?30?"},
        {"UTF-8", "2001. 03. 05. \xEC\x98\xA4\xED\x9B\x84 2:30:00", "2001. 03. 05. ?? 2:30:00"},
        {"UTF-8", "05/03/2001 2:30:00 \xCE\xBC\xCE\xBC", "05/03/2001 2:30:00 ??"},
        // what it can hold, it holds: French, German and a euro sign
        {"UTF-8", "lun. 05 mars 2001 \xC3\xA0 14:30 \xE2\x82\xAC", "lun. 05 mars 2001 \xE0 14:30 \x80"},
        {"UTF-8", "M\xC3\xA4rz", "M\xE4rz"},
        // a byte that is no UTF-8 character, and one cut off at the end
        {"UTF-8",
         "a\xFF"
         "b\xE6\x9C",
         "a?b??"},
        // other character sets of older locales
        {"ISO-8859-7", "5/3/2001 2:30:00 \xEC\xEC", "5/3/2001 2:30:00 ??"},
        {"ISO-8859-1", "5 mars 2001 \xE0 14:30", "5 mars 2001 \xE0 14:30"},
        {"EUC-JP", "2001\xC7\xAF", "2001?"},
        {"no-such-charset", "2001\xC7\xAF", "2001??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + ": " + c.text);
        EXPECT_EQ(LocaleTextToAnsi(c.text, c.charset), c.ansi);
    }
}

// Through strftime itself, where the machine has one of these locales (a fresh machine often has
// none beyond C.UTF-8; the conversion is then covered by the test above).
TEST(ClockText, AUtf8LocalesDateReachesTheUnitInTheCodePage) {
    const std::string before = std::setlocale(LC_TIME, nullptr);
    const char* found = nullptr;
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8", "zh_CN.UTF-8", "ko_KR.UTF-8", "el_GR.UTF-8"}) {
        if (std::setlocale(LC_TIME, name)) {
            found = name;
            break;
        }
    }
    if (!found) GTEST_SKIP() << "no Japanese, Chinese, Korean or Greek UTF-8 locale on this machine";
    std::tm afternoon{};
    afternoon.tm_year = 101, afternoon.tm_mon = 2, afternoon.tm_mday = 5, afternoon.tm_hour = 14,
    afternoon.tm_min = 30;
    const std::string text = FormatClockText(afternoon);
    std::setlocale(LC_TIME, before.c_str());
    SCOPED_TRACE(std::string(found) + ": " + text);
    EXPECT_NE(text.find("2001"), std::string::npos);
    EXPECT_NE(text.find('?'), std::string::npos);
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80);  // these locales add no Latin letters
}

}  // namespace
}  // namespace wfold
