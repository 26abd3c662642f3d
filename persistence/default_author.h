// The first-run texts of the header fields: the author is the account's own name, the e-mail is
// empty and the copyright names whichever author ends up in use.
#pragma once

#include <string>
#include <string_view>

namespace wfold {

// The name of the account the program runs under, in UTF-8: the full name of its password entry
// (the name field up to its first ","), else its login name; empty when neither is known.
std::string AccountFullName();

// The same rule over the two texts of a password entry (either may be null).
std::string FullNameFromPasswordEntry(const char* gecos, const char* login);

// "Copyright © " + year + " " + author, in Windows-1252 (© is byte 169) like the author given.
std::string DefaultCopyright(int year, std::string_view author);

}  // namespace wfold
