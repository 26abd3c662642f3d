// The component file (.cpt): its writer and its two readers, over bytes. The readers append
// straight into a description and report how far they got, so that a window can add the
// selector entries of the appended records and show the message.
//
// Layout, line by line (n types, m properties; a file has n + m + 10 lines):
//   0 "[Wrenfold 1.0]"   1 component name   2 ancestor   3 palette page   4 empty   5 "[NewTypes]"
//   6 .. 5+n  Name,KindCode,Definition           6+n empty   7+n "[Properties]"
//   8+n .. 7+n+m  Name,PropType,Default,Get,Set,ArraySize,IF,CASE,IsArray
//   8+n+m empty   9+n+m "[End]"
//   then, only when the description has an icon: "[Icon]" and a "24=path", "36=path", "48=path"
//   line for each size given, each path relative to the component file's folder with "/" between
//   its parts (absolute when the icon lies on no path from that folder);
//   then, only when a Component or Class type is not held as a plain value (or the file read had
//   lines there the program kept): "[Holding]" and a line "TYPE=owned", "TYPE=owned CLASS",
//   "TYPE=reference" or "TYPE=event" for each such type;
//   then, only when the description gives the ancestor's unit or publishes ancestor members:
//   "[Ancestor]", a line "Unit=NAME" (an ancestor the ancestor table does not know) and one line
//   per published member ("Align"). The unit never goes on the ancestor's line 2: an older reader
//   would write it into the class declaration;
//   then every section the reader did not know, as it was read. The sections may come in any order.
// The readers find the sections by position: types start at line 6, properties two lines after the
// first empty line at or after line 6. Fields are taken off the front of a line at each "," in
// turn. A type name or a property text that holds a "," or begins with '"' is written between
// double quotes with each inner '"' doubled ("[fsBold, fsItalic]" as "\"[fsBold, fsItalic]\""), and
// the readers read a field that begins with '"' that way; every other field is written as it
// stands, so a file without such fields reads exactly as it always did. A type's definition is the
// whole rest of its line and is never quoted.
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
inline constexpr std::string_view kIconSection = "[Icon]";
inline constexpr std::string_view kHoldingSection = "[Holding]";
inline constexpr std::string_view kAncestorSection = "[Ancestor]";
inline constexpr std::string_view kAncestorUnitKey = "Unit=";

struct ComponentFileHeader {
    std::string ComponentName;
    std::string AncestorName;
    std::string PalettePage;

    bool operator==(const ComponentFileHeader&) const = default;
};

// The whole file, CR LF after every line. Walks the lists with its own cursor; the current
// references are left alone. `iconFolder` is the folder of the file being written: the icon's
// paths are written relative to it (as they stand when it is empty). Without an icon the text ends
// with "[End]" as it always did.
std::string WriteComponentText(const ComponentFileHeader& header, const TDescription& description,
                               std::string_view iconFolder = {});

// One icon path as WriteComponentText puts it into a file in `folder`.
std::string IconPathInFile(const std::string& path, std::string_view folder);

// The icon's paths whose file does not exist (or is not a regular file), in the order 24, 36, 48,
// and the message that names one of them at load. A missing file stays in the description.
std::vector<std::string> MissingIconFiles(const TIconPaths& icon);
std::string MissingIconMessage(const std::string& path);

// Splits text into lines at CR LF, a lone CR and a lone LF; a NUL byte ends the text; a last line
// without a line end still counts. The views point into `text`.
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
    // Why a Failed read failed, for a log or a command line ("line 7 is missing", or the text of
    // the file error); never shown by the editor, which shows Message alone.
    std::string Detail;
    // The load takes the three header texts from lines 1 to 3 in this order, as far as the file
    // has them: HeaderFieldsRead counts how many of Header's fields (ComponentName, AncestorName,
    // PalettePage) were taken, 0 to 3. HeaderRead is true when all three were (the file has at
    // least four lines and the magic line). The import never reads the header.
    bool HeaderRead = false;
    std::size_t HeaderFieldsRead = 0;
    ComponentFileHeader Header;
    // How many records this read appended to the end of each list (selector entries to add), also
    // when it failed part-way: the records appended before the failure stay in the description.
    std::size_t TypesAppended = 0;
    std::size_t PropertiesAppended = 0;

    bool Ok() const { return Status == ReadStatus::Complete; }
};

// Reads a file into the (just emptied) description: every type and property of the file, no name
// check. CurrentNewType / CurrentProperty become the last record appended (unchanged when none).
// After a complete load the description's Icon is the file's [Icon] section, its paths as they
// stand there (no icon without one); a failed load leaves it. A complete load applies each line of
// the [Holding] section to the first type of its name (a Component or Class type, and only the
// first line for a type) and keeps every other line of the section in KeptHoldingLines.
ReadResult LoadComponentText(std::string_view bytes, TDescription& description);
// Merges a file into the description: only records whose names are not yet taken, including
// names taken earlier in the same import. The header and the icon are never read, and the
// description's Icon is left alone. A complete import applies the [Holding] lines of the types it
// appended, as the load does, and takes no other line of that section. CurrentNewType / CurrentProperty become the last record
// appended (unchanged when none).
ReadResult ImportComponentText(std::string_view bytes, TDescription& description);

// The same over a file on disk; a file that cannot be read (missing, a folder, no permission) is
// a Failed read with kWentWrongMessage and the file error in Detail. The load takes the icon's
// relative paths from the file's folder, so the description holds absolute ones. Nothing here
// throws.
ReadResult LoadComponentFile(const std::string& path, TDescription& description);
// The file readers read a file in pieces of this many bytes, holding no more of it than the line
// they are on (and the few lines after the records): a large file is never in memory whole.
inline constexpr std::size_t kComponentFileReadPiece = 64 * 1024;
// Test seam: later file reads read pieces of `bytes` bytes (0: kComponentFileReadPiece again), so
// that a small file crosses many pieces. Not thread-safe; production code never calls it.
void SetComponentFileReadPieceForTesting(std::size_t bytes);
ReadResult ImportComponentFile(const std::string& path, TDescription& description);

// Kind codes of the file (the type dialog's order) to and from the in-memory kinds. The code is
// read as a decimal integer (leading blanks and a sign allowed); -1 and 0 read as ntSet, and a
// code that is not a decimal integer from -1 to 4 reads as ntSet too.
std::string KindCode(TNewTypeKind kind);
TNewTypeKind KindFromCode(std::string_view code);

// True for a type name or property text that the writer puts between double quotes: one that holds
// a "," or begins with '"'.
bool FieldNeedsQuotes(std::string_view field);

// A property flag field: true only for exactly "T".
inline bool FlagFromField(std::string_view field) {
    return field == "T";
}

}  // namespace wfold
