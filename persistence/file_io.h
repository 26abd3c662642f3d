// Whole-file reading and atomic whole-file writing.
#pragma once

#include <string>
#include <string_view>

namespace wfold {

// Reads a whole file byte for byte. Throws std::runtime_error (text names the file and the
// reason) when it cannot be opened or read, or is a folder.
std::string ReadWholeFile(const std::string& path);

// Writes a whole file atomically: a temporary file in the same folder, flushed and synced, then
// renamed over the target, so a failed save leaves the old file intact. Throws std::runtime_error
// with a readable text on failure and leaves no temporary file behind.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

}  // namespace wfold
