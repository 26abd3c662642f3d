// The first-run author: the full name of the password entry, else the login name.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "persistence/default_author.h"

namespace wfold {
namespace {

// The name is what stands before the first comma; when that is missing, empty or only blanks, the
// login name takes its place. So "  ,x" yields "ann", and two null pointers yield an empty string.
TEST(DefaultAuthor, FullNameUpToTheFirstCommaElseTheLoginName) {
    struct Case {
        const char* gecos;
        const char* login;
        std::string expected;
    };
    const Case cases[] = {
        {"Ann O'Hara,Room 12,555-1234,555-4321,", "ann", "Ann O'Hara"},
        {"Ann O'Hara", "ann", "Ann O'Hara"},
        {"Zo\xC3\xAB Smith,,,", "zoe", "Zo\xC3\xAB Smith"},
        {",Room 12,,", "ann", "ann"},
        {"", "ann", "ann"},
        {"  ,x", "ann", "ann"},
        {nullptr, "ann", "ann"},
        {nullptr, nullptr, ""},
    };
    // A null gecos is swapped for "(null)" in the message because a null char pointer may not be
    // streamed.
    for (const Case& c : cases)
        EXPECT_EQ(FullNameFromPasswordEntry(c.gecos, c.login), c.expected) << (c.gecos ? c.gecos : "(null)");
}

TEST(DefaultAuthor, TheAccountOfThisProcess) {
    const passwd* entry = getpwuid(getuid());
    // getpwuid returns null for a user ID without a password entry, so the test stops here before
    // entry is dereferenced.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(AccountFullName(), FullNameFromPasswordEntry(entry->pw_gecos, entry->pw_name));
    EXPECT_FALSE(AccountFullName().empty());
}

TEST(DefaultAuthor, CopyrightNamesTheAuthor) {
    EXPECT_EQ(DefaultCopyright(2026, "Ann O'Hara"), "Copyright \xA9 2026 Ann O'Hara");
    // The year is not padded to four digits, and the single byte \xEB passes through unchanged,
    // unlike the two-byte UTF-8 form in the table above.
    EXPECT_EQ(DefaultCopyright(987, "Zo\xEB"), "Copyright \xA9 987 Zo\xEB");
}

}  // namespace
}  // namespace wfold
