// Small text helpers of the generator and the checks, for names and values as Pascal reads them.
#pragma once

#include <string>
#include <string_view>

namespace wfold {

// ASCII letters in lower case: Pascal compares identifiers so.
std::string Lower(std::string_view text);
// Without the blanks and tabs around it.
std::string_view Trim(std::string_view text);

}  // namespace wfold
