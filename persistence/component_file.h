// The component file (.cpt): its writer and its two readers, over bytes. The readers append
// straight into a description and report how far they got, so that a window can add the
// selector entries of the appended records and show the message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace wfold {

inline constexpr std::string_view kMagicLine = "[Wrenfold 1.0]";
inline constexpr std::string_view kNotMyFileMessage = "This is not one of my files !";
inline constexpr std::string_view kWentWrongMessage = "Sorry - something went badly wrong !";

struct ComponentFileHeader {
    std::string ComponentName;
    std::string AncestorName;
    std::string PalettePage;
};

// The whole file, CR LF after every line. Walks the lists with its own cursor; the current
// references are left alone.
std::string WriteComponentText(const ComponentFileHeader& header, const TDescription& description);

// Splits text into lines at CR LF, a lone CR and a lone LF; a NUL byte ends the text; a last line
// without a line end still counts.
std::vector<std::string_view> SplitLines(std::string_view text);

enum class ReadStatus {
    Complete,  // the magic line matched and both sections were read to their closing empty lines
    NotMine,   // the first line was not the magic line: nothing was read or changed
    Failed,    // the file could not be read, or a line beyond the last was asked for
};

struct ReadResult {
    ReadStatus Status = ReadStatus::Failed;
    // The message to show; empty when Complete.
    std::string Message;
    // The load sets the header only when the file has at least four lines and the magic line.
    bool HeaderRead = false;
    ComponentFileHeader Header;
    // How many records this read appended to the end of each list (selector entries to add).
    std::size_t TypesAppended = 0;
    std::size_t PropertiesAppended = 0;

    bool Ok() const { return Status == ReadStatus::Complete; }
};

// Reads a file into the (just emptied) description: every type and property of the file, no name
// check. CurrentNewType / CurrentProperty become the last record appended.
ReadResult LoadComponentText(std::string_view bytes, TDescription& description);
// Merges a file into the description: only records whose names are not yet taken, including
// names taken earlier in the same import. The header is never read.
ReadResult ImportComponentText(std::string_view bytes, TDescription& description);

// The same over a file on disk; a file that cannot be read is a Failed read.
ReadResult LoadComponentFile(const std::string& path, TDescription& description);
ReadResult ImportComponentFile(const std::string& path, TDescription& description);

// Kind codes of the file (the type dialog's order) to and from the in-memory kinds. A code that is
// not a decimal integer from -1 to 4 reads as ntSet.
std::string KindCode(TNewTypeKind kind);
TNewTypeKind KindFromCode(std::string_view code);

}  // namespace wfold
