#include "persistence/component_file.h"

#include <exception>
#include <memory>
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

// A line asked for beyond the last line of the file.
struct MissingLine {
    std::size_t Index;
};

class Lines {
public:
    explicit Lines(std::string_view bytes) : lines_(SplitLines(bytes)) {}
    std::size_t Count() const { return lines_.size(); }
    std::string_view operator[](std::size_t i) const {
        if (i >= lines_.size()) throw MissingLine{i};
        return lines_[i];
    }

private:
    std::vector<std::string_view> lines_;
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

enum class Mode { Load, Import };

// Both readers: the load takes the header and every record; the import skips the header and every
// record whose name its list already holds.
ReadResult ReadComponentText(std::string_view bytes, TDescription& description, Mode mode) {
    ReadResult result;
    try {
        const Lines lines(bytes);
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
        // At most every line left is a property: room for them all up front.
        if (i < lines.Count())
            description.PropertyList.Reserve(description.PropertyList.Count() + (lines.Count() - i));
        for (; !lines[i].empty(); ++i) {
            std::string_view rest = lines[i];
            std::string name = TakeField(rest);
            if (mode == Mode::Import && description.PropertyExists(name)) continue;
            auto property = std::make_unique<TProperty>();
            property->Name = std::move(name);
            FillProperty(*property, rest);
            description.CurrentProperty = description.PropertyList.Append(std::move(property));
            ++result.PropertiesAppended;
        }
        result.Status = ReadStatus::Complete;
    } catch (const MissingLine& missing) {
        result.Status = ReadStatus::Failed;
        result.Message = std::string(kWentWrongMessage);
        result.Detail = "line " + std::to_string(missing.Index + 1) + " is missing";
    } catch (const std::exception& e) {
        result.Status = ReadStatus::Failed;
        result.Message = std::string(kWentWrongMessage);
        result.Detail = e.what();
    }
    return result;
}

ReadResult ReadComponentFile(const std::string& path, TDescription& description, Mode mode) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const std::exception& e) {
        ReadResult result;
        result.Status = ReadStatus::Failed;
        result.Message = std::string(kWentWrongMessage);
        result.Detail = e.what();
        return result;
    }
    return ReadComponentText(bytes, description, mode);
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

}  // namespace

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

std::string WriteComponentText(const ComponentFileHeader& header, const TDescription& description) {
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
    return text;
}

ReadResult LoadComponentText(std::string_view bytes, TDescription& description) {
    return ReadComponentText(bytes, description, Mode::Load);
}

ReadResult ImportComponentText(std::string_view bytes, TDescription& description) {
    return ReadComponentText(bytes, description, Mode::Import);
}

ReadResult LoadComponentFile(const std::string& path, TDescription& description) {
    return ReadComponentFile(path, description, Mode::Load);
}

ReadResult ImportComponentFile(const std::string& path, TDescription& description) {
    return ReadComponentFile(path, description, Mode::Import);
}

}  // namespace wfold
