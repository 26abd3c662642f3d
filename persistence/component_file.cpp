#include "persistence/component_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "persistence/file_io.h"

namespace wfold {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kFirstTypeLine = 6;

// SplitAt(text, ",") over a view: gives the characters before the first "," and leaves the
// characters after it in `rest`; without a "," the whole rest is the head and the rest becomes
// empty. Walking a view keeps a long line linear where cutting a string from the front is not.
std::string_view TakePlainField(std::string_view& rest) {
    const auto pos = rest.find(',');
    if (pos == std::string_view::npos) {
        const std::string_view head = rest;
        rest = {};
        return head;
    }
    const std::string_view head = rest.substr(0, pos);
    rest.remove_prefix(pos + 1);
    return head;
}

// The next field of a line. A field that begins with '"' and has its closing '"' on the line is
// quoted: the text between the quotes, each doubled '"' read as one; whatever stands between the
// closing quote and the next "," (the writer puts nothing there) is kept after it. A field without
// a leading '"', or whose quote never closes, is read plainly up to the next ",".
std::string TakeField(std::string_view& rest) {
    if (!rest.empty() && rest.front() == '"') {
        std::string field;
        std::size_t i = 1;
        while (true) {
            const auto quote = rest.find('"', i);
            if (quote == std::string_view::npos) break;  // never closes
            field.append(rest.substr(i, quote - i));
            if (quote + 1 < rest.size() && rest[quote + 1] == '"') {
                field += '"';
                i = quote + 2;
                continue;
            }
            rest.remove_prefix(quote + 1);
            field.append(TakePlainField(rest));
            return field;
        }
    }
    return std::string(TakePlainField(rest));
}

// Where the first CR or LF at or after `at` stands in `text`, or the text's size when none does.
// Eight bytes at a time: in a word XORed with the line-end byte, (w - ones) & ~w & highs flags a
// zero byte, and its lowest flag always marks the first one (a false flag can only follow a true
// one), so the lowest flag of either byte is the line end.
std::size_t FindLineEnd(std::string_view text, std::size_t at) {
    const char* const p = text.data();
    const std::size_t size = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        for (; at + 8 <= size; at += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + at, 8);
            const std::uint64_t cr = w ^ (ones * '\r');
            const std::uint64_t lf = w ^ (ones * '\n');
            const std::uint64_t hit = (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
            if (hit != 0) return at + static_cast<std::size_t>(std::countr_zero(hit)) / 8;
        }
    }
    for (; at < size; ++at)
        if (p[at] == '\r' || p[at] == '\n') return at;
    return size;
}

std::size_t g_readPiece = kComponentFileReadPiece;

// A line asked for beyond the last line of the file.
struct MissingLine {
    std::size_t Index;
};

// The lines of the text, found as they are asked for. The readers walk forward, so the text is
// scanned once, only as far as the last line asked for, and nothing is kept per line: a file of
// millions of line ends that is refused at its first line costs no more than its bytes. The
// sections after the records are each looked for from the same line on: Mark keeps the line the
// walk stands on, and going back to it or after it starts from there, not from the first line.
//
// Over a file, the text is read in pieces of kComponentFileReadPiece bytes as the walk needs them,
// and only the line it stands on (from the mark on, once there is one) is held: a large file is
// never in memory whole. A line given out stays valid until the next line is asked for. Positions
// count from the start of the text; the bytes held start at base_.
class Lines {
public:
    explicit Lines(std::string_view bytes) : text_(bytes.substr(0, bytes.find('\0'))) {}
    explicit Lines(FileReader& file) : file_(&file), ended_(false) {}

    std::string_view operator[](std::size_t i) {
        if (i < index_) {
            if (i >= markIndex_)
                index_ = markIndex_, start_ = markStart_;
            else
                index_ = 0, start_ = 0;
            // the readers never go back before the mark
            if (start_ < base_) throw std::logic_error("a line of the file was asked for again");
        }
        while (index_ < i && Holds(start_)) start_ = Next(start_), ++index_;
        if (!Holds(start_)) throw MissingLine{i};
        const std::size_t end = End(start_);
        return text_.substr(start_ - base_, end - start_);
    }
    // Whether the text has a line i (a line that is missing is no error here).
    bool Has(std::size_t i) {
        try {
            (void)(*this)[i];
            return true;
        } catch (const MissingLine&) {
            return false;
        }
    }
    // Whether the whole text is in memory (not read from a file piece by piece).
    bool InMemory() const { return file_ == nullptr; }
    // Keeps the line the walk stands on (the last one asked for) as the place to go back to.
    void Mark() { markIndex_ = index_, markStart_ = start_, marked_ = true; }
    // How many records to make room for from line i on: over a text in memory, the lines up to the
    // first empty or missing one; over a file, which is not read that far yet, as many as the
    // rest of the file holds at the writer's shortest property line (",,,,,,F,F,F" and its line
    // end), up to kMostRoom. Room that is not used costs address space alone.
    std::size_t RoomFrom(std::size_t i) {
        if (file_ == nullptr) return NonEmptyRun(i);
        constexpr std::size_t kShortestLine = 13;
        constexpr std::size_t kMostRoom = std::size_t(1) << 22;
        const std::size_t size = file_->Size();
        return size > start_ ? std::min((size - start_) / kShortestLine, kMostRoom) : 0;
    }

private:
    // How many lines from line i on are not empty, up to the first empty or missing one.
    std::size_t NonEmptyRun(std::size_t i) {
        try {
            (void)(*this)[i];
        } catch (const MissingLine&) {
            return 0;
        }
        std::size_t count = 0;
        for (std::size_t at = start_; Holds(at) && End(at) > at; at = Next(at)) ++count;
        return count;
    }
    // Whether the text goes on at position `at`, reading on as far as that.
    bool Holds(std::size_t at) {
        while (at >= base_ + text_.size() && !ended_) ReadPiece();
        return at < base_ + text_.size();
    }
    // Where the line starting at `at` ends, and where the line after it starts.
    std::size_t End(std::size_t at) {
        for (;;) {
            const std::size_t end = base_ + FindLineEnd(text_, at - base_);
            if (end < base_ + text_.size() || ended_) return end;
            at = end;  // no line end in what is held: the line goes on in the next piece
            ReadPiece();
        }
    }
    std::size_t Next(std::size_t at) {
        const std::size_t end = End(at);
        if (!Holds(end)) return end;
        if (text_[end - base_] != '\r') return end + 1;
        return end + ((Holds(end + 1) && text_[end + 1 - base_] == '\n') ? 2 : 1);
    }
    // Drops what the walk no longer needs and reads the next piece of the file after the rest.
    void ReadPiece() {
        const std::size_t keep = marked_ ? std::min(markStart_, start_) : start_;
        if (keep > base_) {
            buffer_.erase(0, keep - base_);
            base_ = keep;
        }
        const std::size_t held = buffer_.size();
        buffer_.resize(held + g_readPiece);
        const std::size_t n = file_->Read(buffer_.data() + held, g_readPiece);
        buffer_.resize(held + n);
        ended_ = n == 0;
        text_ = buffer_;
    }

    FileReader* file_ = nullptr;
    std::string buffer_;        // over a file: the bytes held
    std::string_view text_;     // the bytes held, from position base_ on
    std::size_t base_ = 0;
    bool ended_ = true;         // no more bytes to read
    std::size_t index_ = 0;     // the line that starts at start_
    std::size_t start_ = 0;
    std::size_t markIndex_ = 0;
    std::size_t markStart_ = 0;
    bool marked_ = false;
};

// The type line after its name: kind code, then the whole rest of the line as the definition.
void FillType(TNewType& type, std::string_view rest) {
    type.Kind = KindFromCode(TakeField(rest));
    type.Definition = std::string(rest);
}

// The property line after its name: five more texts, then three flags; text after the ninth
// field is ignored.
void FillProperty(TProperty& property, std::string_view rest) {
    property.PropType = TakeField(rest);
    property.DefaultValue = TakeField(rest);
    property.GetFunction = TakeField(rest);
    property.SetFunction = TakeField(rest);
    property.ArraySize = TakeField(rest);
    property.IncludeIF = FlagFromField(TakeField(rest));
    property.IncludeCASE = FlagFromField(TakeField(rest));
    property.IsArray = FlagFromField(TakeField(rest));
}

// A path of the [Icon] section as the description holds it: relative paths are taken from `folder`
// (when one is given) and the result is made plain ("a/../b" becomes "b").
std::string IconPathFromFile(std::string_view inFile, std::string_view folder) {
    if (inFile.empty() || folder.empty()) return std::string(inFile);
    const std::filesystem::path path(inFile);
    if (path.is_absolute()) return path.lexically_normal().string();
    return (std::filesystem::path(folder) / path).lexically_normal().string();
}

// The [Icon] section, looked for after the empty line that closes the property section: "[Icon]",
// then "24=", "36=", "48=" lines up to an empty line, another bracketed line or the end of the
// file. Other lines of the section are ignored; of two lines for one size the later one counts.
TIconPaths ReadIconSection(Lines& lines, std::size_t from, std::string_view folder) {
    TIconPaths icon;
    std::size_t i = from;
    while (lines.Has(i) && lines[i] != kIconSection) ++i;
    for (++i; lines.Has(i) && !lines[i].empty() && lines[i].front() != '['; ++i) {
        const std::string_view line = lines[i];
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        for (const int size : TIconPaths::Sizes)
            if (key == std::to_string(size))
                *icon.ForSize(size) = IconPathFromFile(line.substr(equals + 1), folder);
    }
    return icon;
}

// One line of the [Holding] section as the program understands it: "TYPE=owned", "TYPE=owned CLASS",
// "TYPE=reference" or "TYPE=event" (the type's name is everything before the last "=").
struct HoldingLine {
    std::string_view TypeName;
    THolding Holding;
    std::string_view CreateClass;
};

std::optional<HoldingLine> ParseHoldingLine(std::string_view line) {
    const auto equals = line.rfind('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view value = line.substr(equals + 1);
    const std::string_view word = value.substr(0, value.find(' '));
    const std::optional<THolding> holding = HoldingOfWord(word);
    if (!holding || *holding == THolding::Value) return std::nullopt;
    std::string_view createClass;
    if (word.size() < value.size()) {
        createClass = value.substr(word.size() + 1);
        // Only an owned object names a class, one word long.
        if (*holding != THolding::Owned || createClass.empty() ||
            createClass.find(' ') != std::string_view::npos)
            return std::nullopt;
    }
    return HoldingLine{line.substr(0, equals), *holding, createClass};
}

// The [Holding] section, looked for after the empty line that closes the property section, up to an
// empty line, another bracketed line or the end of the file. A line applies to the first type of its
// name when that type is a Component or Class type appended by this read (`firstAppended` on) and no
// earlier line applied to it. The load keeps every other line in the description as it stands; the
// import, which brings only what belongs to the types it brought, drops them.
void ReadHoldingSection(Lines& lines, std::size_t from, TDescription& description, std::size_t firstAppended,
                        bool keepOthers) {
    std::size_t i = from;
    while (lines.Has(i) && lines[i] != kHoldingSection) ++i;
    if (!lines.Has(i)) return;
    // The first appended type of each name, while no line has applied to it yet. The load appends
    // to an empty list and the import only names not taken before, so the first appended type of a
    // name is the first type of that name in the list.
    std::unordered_map<std::string_view, TNewType*> open;
    for (std::size_t k = firstAppended; k < description.NewTypeList.Count(); ++k) {
        TNewType* type = description.NewTypeList.At(k);
        open.emplace(type->Name, type);
    }
    for (++i; lines.Has(i) && !lines[i].empty() && lines[i].front() != '['; ++i) {
        const std::string_view text = lines[i];
        const std::optional<HoldingLine> line = ParseHoldingLine(text);
        const auto it = line ? open.find(line->TypeName) : open.end();
        if (it != open.end() && it->second->Kind == TNewTypeKind::ntComponent) {
            it->second->Holding = line->Holding;
            it->second->CreateClass = std::string(line->CreateClass);
            open.erase(it);
        } else if (keepOthers) {
            description.KeptHoldingLines.emplace_back(text);
        }
    }
}

// The [Ancestor] section: "Unit=NAME" gives the unit of an ancestor the ancestor table does not
// know; every other line is a member of the ancestor that the unit publishes. The load takes the
// section as it is; the import brings the members the description does not publish yet.
void ReadAncestorSection(Lines& lines, std::size_t from, TDescription& description, bool load) {
    std::size_t i = from;
    while (lines.Has(i) && lines[i] != kAncestorSection) ++i;
    if (!lines.Has(i)) return;
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    std::unordered_set<std::string> have;
    for (const std::string& m : description.PublishedMembers) have.insert(lower(m));
    for (++i; lines.Has(i) && !lines[i].empty() && lines[i].front() != '['; ++i) {
        const std::string_view text = lines[i];
        if (text.starts_with(kAncestorUnitKey)) {
            if (load) description.AncestorUnit = std::string(text.substr(kAncestorUnitKey.size()));
        } else if (have.insert(lower(text)).second) {
            description.PublishedMembers.emplace_back(text);
        }
    }
}

// Every section after [End] that this program does not know, kept with its lines as they stand
// (up to the next bracketed line or the end, without trailing empty lines).
void ReadOtherSections(Lines& lines, std::size_t from, TDescription& description) {
    std::size_t i = from;
    while (lines.Has(i)) {
        const std::string_view head = lines[i];
        if (head.empty() || head.front() != '[' || head == "[End]" || head == kIconSection ||
            head == kHoldingSection || head == kAncestorSection) {
            ++i;
            continue;
        }
        std::vector<std::string> section{std::string(head)};
        for (++i; lines.Has(i) && (lines[i].empty() || lines[i].front() != '['); ++i) section.emplace_back(lines[i]);
        while (section.size() > 1 && section.back().empty()) section.pop_back();
        description.KeptSections.push_back(std::move(section));
    }
}

enum class Mode { Load, Import };

// Appends what a failed read gathered before it failed. When even that fails (no memory left),
// the gathered records are dropped and not counted.
template <class Append>
void KeepGathered(const Append& append) {
    try {
        append();
    } catch (const std::exception&) {
    }
}

// Both readers: the load takes the header and every record; the import skips the header and every
// record whose name its list already holds.
ReadResult ReadComponentText(Lines& lines, TDescription& description, Mode mode, std::string_view iconFolder) {
    ReadResult result;
    // The load gathers its properties here and appends them to the (empty) list in one go once
    // the section is read, also when the read fails part-way: the list then indexes them at once.
    std::vector<std::unique_ptr<TProperty>> loaded;
    const auto appendLoaded = [&] {
        if (loaded.empty()) return;
        const std::size_t n = loaded.size();
        description.CurrentProperty = description.PropertyList.AppendAll(std::move(loaded));
        loaded.clear();
        result.PropertiesAppended += n;
    };
    try {
        if (lines[0] != kMagicLine) {
            result.Status = ReadStatus::NotMine;
            result.Message = std::string(kNotMyFileMessage);
            return result;
        }
        if (mode == Mode::Load) {
            std::string* const fields[] = {&result.Header.ComponentName, &result.Header.AncestorName,
                                           &result.Header.PalettePage};
            for (std::string* field : fields) {
                *field = std::string(lines[1 + result.HeaderFieldsRead]);
                ++result.HeaderFieldsRead;
            }
            result.HeaderRead = true;
        }

        const std::size_t typesBefore = description.NewTypeList.Count();
        std::size_t i = kFirstTypeLine;
        for (; !lines[i].empty(); ++i) {
            std::string_view rest = lines[i];
            std::string name = TakeField(rest);
            if (mode == Mode::Import && description.NewTypeExists(name)) continue;
            auto type = std::make_unique<TNewType>();
            type->Name = std::move(name);
            FillType(*type, rest);
            description.CurrentNewType = description.NewTypeList.Append(std::move(type));
            ++result.TypesAppended;
        }

        i += 2;  // the empty line and "[Properties]"
        if (mode == Mode::Load) {
            // Room up front for the property lines, counted without keeping them.
            loaded.reserve(lines.RoomFrom(i));
            for (; !lines[i].empty(); ++i) {
                std::string_view rest = lines[i];
                auto property = std::make_unique<TProperty>();
                property->Name = TakeField(rest);
                FillProperty(*property, rest);
                loaded.push_back(std::move(property));
            }
            appendLoaded();
        } else {
            // The import makes room only for a count it knows: over a file, whose rest is not read
            // yet, the lists grow as they must (an index too large would cost more than growing).
            if (lines.InMemory())
                description.PropertyList.Reserve(description.PropertyList.Count() + lines.RoomFrom(i));
            for (; !lines[i].empty(); ++i) {
                std::string_view rest = lines[i];
                std::string name = TakeField(rest);
                if (description.PropertyExists(name)) continue;
                auto property = std::make_unique<TProperty>();
                property->Name = std::move(name);
                FillProperty(*property, rest);
                description.CurrentProperty = description.PropertyList.Append(std::move(property));
                ++result.PropertiesAppended;
            }
        }
        lines.Mark();
        result.Status = ReadStatus::Complete;
        if (mode == Mode::Load) description.Icon = ReadIconSection(lines, i + 1, iconFolder);
        ReadHoldingSection(lines, i + 1, description, typesBefore, mode == Mode::Load);
        ReadAncestorSection(lines, i + 1, description, mode == Mode::Load);
        if (mode == Mode::Load) ReadOtherSections(lines, i + 1, description);
    } catch (const MissingLine& missing) {
        KeepGathered(appendLoaded);
        result.Status = ReadStatus::Failed;
        result.Message = std::string(kWentWrongMessage);
        result.Detail = "line " + std::to_string(missing.Index + 1) + " is missing";
    } catch (const std::exception& e) {
        KeepGathered(appendLoaded);
        result.Status = ReadStatus::Failed;
        result.Message = std::string(kWentWrongMessage);
        result.Detail = e.what();
    }
    return result;
}

ReadResult ReadComponentFile(const std::string& path, TDescription& description, Mode mode) {
    std::optional<FileReader> file;
    std::string folder;
    try {
        file.emplace(path);
        folder = std::filesystem::absolute(path).parent_path().string();
    } catch (const std::exception& e) {
        ReadResult result;
        result.Status = ReadStatus::Failed;
        result.Message = std::string(kWentWrongMessage);
        result.Detail = e.what();
        return result;
    }
    Lines lines(*file);
    return ReadComponentText(lines, description, mode, folder);
}

// A type name or property text as the writer puts it on its line: quoted when it holds a "," or
// begins with '"', otherwise as it stands.
void AppendField(std::string& text, std::string_view field) {
    if (!FieldNeedsQuotes(field)) {
        text += field;
        return;
    }
    text += '"';
    for (const char c : field) {
        if (c == '"') text += '"';
        text += c;
    }
    text += '"';
}

// The [Holding] section: a line for the first type of each name that is a Component or Class type
// not held as a plain value, then the lines kept from the file read, as they were. Nothing at all
// when there is no such line. A type whose name begins with "[" gets no line (it would end the
// section), and a kept line that would now apply to a type held as a plain value is left out (the
// description no longer means it).
template <class LineWriter>
void WriteHoldingSection(const TDescription& description, const LineWriter& line) {
    const auto held = [](const TNewType* type) {
        return type->Kind == TNewTypeKind::ntComponent && type->Holding != THolding::Value;
    };
    if (description.KeptHoldingLines.empty() &&
        std::none_of(description.NewTypeList.begin(), description.NewTypeList.end(),
                     [&held](const auto& type) { return held(type.get()); }))
        return;
    std::unordered_map<std::string_view, const TNewType*> first;  // a line applies to these only
    for (const auto& type : description.NewTypeList) first.emplace(type->Name, type.get());
    std::vector<std::string> lines;
    for (const auto& type : description.NewTypeList) {
        if (first[type->Name] != type.get() || !held(type.get()) || type->Name.starts_with('[')) continue;
        std::string text = type->Name + "=" + std::string(HoldingWord(type->Holding));
        if (type->Holding == THolding::Owned && !type->CreateClass.empty()) text += " " + type->CreateClass;
        lines.push_back(std::move(text));
    }
    for (const std::string& text : description.KeptHoldingLines) {
        if (const std::optional<HoldingLine> parsed = ParseHoldingLine(text)) {
            const auto it = first.find(parsed->TypeName);
            if (it != first.end() && it->second->Kind == TNewTypeKind::ntComponent && !held(it->second)) continue;
        }
        lines.push_back(text);
    }
    if (lines.empty()) return;
    line(kHoldingSection);
    for (const std::string& text : lines) line(text);
}

}  // namespace

void SetComponentFileReadPieceForTesting(std::size_t bytes) {
    g_readPiece = bytes != 0 ? bytes : kComponentFileReadPiece;
}

bool FieldNeedsQuotes(std::string_view field) {
    return field.find(',') != std::string_view::npos || (!field.empty() && field.front() == '"');
}

std::string KindCode(TNewTypeKind kind) {
    switch (kind) {
        case TNewTypeKind::ntSet:
            return "0";
        case TNewTypeKind::ntEnumerated:
            return "1";
        case TNewTypeKind::ntRecord:
            return "2";
        case TNewTypeKind::ntComponent:
            return "3";
        case TNewTypeKind::ntSomethingElse:
            return "4";
    }
    return "0";
}

TNewTypeKind KindFromCode(std::string_view code) {
    std::size_t i = 0;
    while (i < code.size() && code[i] == ' ') ++i;
    bool negative = false;
    if (i < code.size() && (code[i] == '+' || code[i] == '-')) negative = code[i++] == '-';
    if (i == code.size()) return TNewTypeKind::ntSet;  // no digit
    long value = 0;
    for (; i < code.size(); ++i) {
        const char c = code[i];
        if (c < '0' || c > '9') return TNewTypeKind::ntSet;
        if (value < 10) value = value * 10 + (c - '0');  // anything above 9 is out of range anyway
    }
    if (negative) value = -value;
    switch (value) {
        case 1:
            return TNewTypeKind::ntEnumerated;
        case 2:
            return TNewTypeKind::ntRecord;
        case 3:
            return TNewTypeKind::ntComponent;
        case 4:
            return TNewTypeKind::ntSomethingElse;
        default:
            return TNewTypeKind::ntSet;  // -1, 0, and every code out of range
    }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    const auto nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    const std::size_t size = text.size();
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
        lines.push_back(text.substr(start, end - start));
        if (end < size) end += (text[end] == '\r' && end + 1 < size && text[end + 1] == '\n') ? 2 : 1;
        start = end;
    }
    return lines;
}

std::string IconPathInFile(const std::string& path, std::string_view folder) {
    if (path.empty() || folder.empty()) return path;
    // the folder without "." or ".." parts and without a trailing "/"
    const std::filesystem::path base =
        (std::filesystem::absolute(std::filesystem::path(folder)) / "").lexically_normal().parent_path();
    const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    const std::filesystem::path relative = absolute.lexically_relative(base);
    return relative.empty() ? absolute.generic_string() : relative.generic_string();
}

std::vector<std::string> MissingIconFiles(const TIconPaths& icon) {
    std::vector<std::string> missing;
    for (const int size : TIconPaths::Sizes) {
        const std::string& path = *icon.ForSize(size);
        std::error_code error;
        if (!path.empty() && !std::filesystem::is_regular_file(path, error)) missing.push_back(path);
    }
    return missing;
}

std::string MissingIconMessage(const std::string& path) {
    return "Cannot find the icon file " + path + " !";
}

std::string WriteComponentText(const ComponentFileHeader& header, const TDescription& description,
                               std::string_view iconFolder) {
    std::size_t size =
        64 + header.ComponentName.size() + header.AncestorName.size() + header.PalettePage.size();
    for (const auto& type : description.NewTypeList) size += type->Name.size() + type->Definition.size() + 6;
    for (const auto& p : description.PropertyList)
        size += p->Name.size() + p->PropType.size() + p->DefaultValue.size() + p->GetFunction.size() +
                p->SetFunction.size() + p->ArraySize.size() + 16;
    std::string text;
    text.reserve(size);
    const auto line = [&text](std::string_view s) {
        text += s;
        text += kLineEnd;
    };
    const auto flag = [](bool b) { return b ? 'T' : 'F'; };

    line(kMagicLine);
    line(header.ComponentName);
    line(header.AncestorName);
    line(header.PalettePage);
    line("");
    line("[NewTypes]");
    for (const auto& type : description.NewTypeList) {
        AppendField(text, type->Name);
        text += ',';
        text += KindCode(type->Kind);
        text += ',';
        line(type->Definition);
    }
    line("");
    line("[Properties]");
    for (const auto& p : description.PropertyList) {
        for (const std::string* field :
             {&p->Name, &p->PropType, &p->DefaultValue, &p->GetFunction, &p->SetFunction, &p->ArraySize}) {
            AppendField(text, *field);
            text += ',';
        }
        text += flag(p->IncludeIF);
        text += ',';
        text += flag(p->IncludeCASE);
        text += ',';
        text += flag(p->IsArray);
        text += kLineEnd;
    }
    line("");
    line("[End]");
    if (!description.Icon.Empty()) {
        line(kIconSection);
        for (const int size : TIconPaths::Sizes) {
            const std::string& path = *description.Icon.ForSize(size);
            if (path.empty()) continue;
            text += std::to_string(size);
            text += '=';
            line(IconPathInFile(path, iconFolder));
        }
    }
    WriteHoldingSection(description, line);
    if (!description.AncestorUnit.empty() || !description.PublishedMembers.empty()) {
        line(kAncestorSection);
        if (!description.AncestorUnit.empty()) line(std::string(kAncestorUnitKey) + description.AncestorUnit);
        for (const std::string& member : description.PublishedMembers)
            if (!member.empty() && member.front() != '[' && !member.starts_with(kAncestorUnitKey)) line(member);
    }
    for (const std::vector<std::string>& section : description.KeptSections)
        for (const std::string& text : section) line(text);
    return text;
}

ReadResult LoadComponentText(std::string_view bytes, TDescription& description) {
    Lines lines(bytes);
    return ReadComponentText(lines, description, Mode::Load, {});
}

ReadResult ImportComponentText(std::string_view bytes, TDescription& description) {
    Lines lines(bytes);
    return ReadComponentText(lines, description, Mode::Import, {});
}

ReadResult LoadComponentFile(const std::string& path, TDescription& description) {
    return ReadComponentFile(path, description, Mode::Load);
}

ReadResult ImportComponentFile(const std::string& path, TDescription& description) {
    return ReadComponentFile(path, description, Mode::Import);
}

}  // namespace wfold
