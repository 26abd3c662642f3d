#include "persistence/default_author.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace wfold {

std::string FullNameFromPasswordEntry(const char* gecos, const char* login) {
    if (gecos) {
        std::string_view name(gecos);
        name = name.substr(0, name.find(','));  // room, phones and the rest follow the name
        if (name.find_first_not_of(' ') != std::string_view::npos) return std::string(name);
    }
    return login ? std::string(login) : std::string();
}

std::string AccountFullName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return FullNameFromPasswordEntry(found->pw_gecos, found->pw_name);
    // No password entry for this account (a container's bare user id): the login name, if any.
    for (const char* variable : {"LOGNAME", "USER"})
        if (const char* login = std::getenv(variable); login && *login) return login;
    return {};
}

std::string DefaultCopyright(int year, std::string_view author) {
    std::string text = "Copyright \xA9 " + std::to_string(year) + " ";
    text += author;
    return text;
}

}  // namespace wfold
