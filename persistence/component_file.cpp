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
std::string_view TakeField(std::string_view& rest) {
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

// A line asked for beyond the last line of the file.
struct MissingLine {
    std::size_t Index;
};

// The lines of the text, found as they are asked for. The readers walk forward, so the text is
// scanned once, only as far as the last line asked for, and nothing is kept per line: a file of
// millions of line ends that is refused at its first line costs no more than its bytes.
class Lines {
public:
    explicit Lines(std::string_view bytes) : text_(bytes.substr(0, bytes.find('\0'))) {}
    std::string_view operator[](std::size_t i) {
        if (i < index_) index_ = 0, start_ = 0;  // going back starts again (the readers never do)
        while (index_ < i && start_ < text_.size()) start_ = Next(start_), ++index_;
        if (start_ >= text_.size()) throw MissingLine{i};
        return text_.substr(start_, End(start_) - start_);
    }
    // How many lines from line i on are not empty, up to the first empty or missing one.
    std::size_t NonEmptyRun(std::size_t i) {
        try {
            (void)(*this)[i];
        } catch (const MissingLine&) {
            return 0;
        }
        std::size_t count = 0;
        for (std::size_t at = start_; at < text_.size() && End(at) > at; at = Next(at)) ++count;
        return count;
    }

private:
    // Where the line starting at `at` ends, and where the line after it starts.
    std::size_t End(std::size_t at) const {
        const std::size_t end = text_.find_first_of("\r\n", at);
        return end == std::string_view::npos ? text_.size() : end;
    }
    std::size_t Next(std::size_t at) const {
        const std::size_t end = End(at);
        if (end >= text_.size()) return end;
        return end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
    }

    std::string_view text_;
    std::size_t index_ = 0;  // the line that starts at start_
    std::size_t start_ = 0;
};

// The type line after its name: kind code, then the whole rest of the line as the definition.
void FillType(TNewType& type, std::string_view rest) {
    type.Kind = KindFromCode(TakeField(rest));
    type.Definition = std::string(rest);
}

// The property line after its name: five more texts, then three flags; text after the ninth
// field is ignored.
void FillProperty(TProperty& property, std::string_view rest) {
    property.PropType = std::string(TakeField(rest));
    property.DefaultValue = std::string(TakeField(rest));
    property.GetFunction = std::string(TakeField(rest));
    property.SetFunction = std::string(TakeField(rest));
    property.ArraySize = std::string(TakeField(rest));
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
        Lines lines(bytes);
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
            std::string name(TakeField(rest));
            if (mode == Mode::Import && description.NewTypeExists(name)) continue;
            auto type = std::make_unique<TNewType>();
            type->Name = std::move(name);
            FillType(*type, rest);
            description.CurrentNewType = description.NewTypeList.Append(std::move(type));
            ++result.TypesAppended;
        }

        i += 2;  // the empty line and "[Properties]"
        // Room up front for the property lines, counted without keeping them.
        description.PropertyList.Reserve(description.PropertyList.Count() + lines.NonEmptyRun(i));
        for (; !lines[i].empty(); ++i) {
            std::string_view rest = lines[i];
            std::string name(TakeField(rest));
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

}  // namespace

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
        text += type->Name;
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
            text += *field;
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
