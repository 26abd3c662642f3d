// libFuzzer target for the component file readers.
//
// Every input is:
//  1. loaded into an empty description, and checked against a plain reference reader built on the
//     description's own SplitAt (same status, header, records and counts);
//  2. written back and loaded again: the written text loads completely with the same header, equal
//     records (texts with a "," or a leading '"' go through their quoted form) and a byte-equal
//     second writing;
//  3. split in two at a point chosen by its first byte: the first part is loaded, the second part
//     imported into that description (checked against the reference import), then imported again,
//     which must add nothing;
//  The icon section is checked with the load (against the reference), kept by the round trip and
//  left alone by the import. The holding section is checked against the reference on the load and
//  the import (which applies only the lines of the types it brought and keeps no other line), and
//  survives the round trip with its kept lines.
//  4. turned into a unit by the generator (it must not crash and must end with "end.");
//  5. read as a palette icon's PNG file, and written into the .res, .dcr and .lpk files beside the
//     unit (fuzz_outputs.h), which are read back.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_outputs.h"
#include "generator/generator.h"
#include "persistence/component_file.h"

namespace {

using namespace wfold;

#define CHECK(condition)                                                                       \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// ---- the reference reader: the file rules written out the plain way ----

std::vector<std::string> RefLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false;  // a line has started and not yet ended
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') break;
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open) lines.push_back(current);
    return lines;
}

TNewTypeKind RefKind(std::string code) {
    std::size_t i = 0;
    while (i < code.size() && code[i] == ' ') ++i;
    code.erase(0, i);
    if (!code.empty() && code[0] == '+') {
        code.erase(0, 1);
        if (!code.empty() && code[0] == '-') return TNewTypeKind::ntSet;  // "+-1" is no number
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (code.empty() || error != std::errc() || end != code.data() + code.size()) return TNewTypeKind::ntSet;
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
            return TNewTypeKind::ntSet;
    }
}

// One field off the front of `rest`, as the file rules say: a field that begins with '"' and whose
// quote closes on the line is the text between the quotes with every doubled '"' made single, and
// what stands between the closing quote and the next "," follows it; any other field is what
// SplitAt gives.
std::string RefField(std::string& rest) {
    if (!rest.empty() && rest[0] == '"') {
        std::string field;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] != '"') {
                field += rest[i];
            } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                rest.erase(0, i + 1);
                return field + SplitAt(rest, ",");
            }
        }
    }
    return SplitAt(rest, ",");
}

struct RefResult {
    ReadStatus Status = ReadStatus::Failed;
    std::size_t HeaderFields = 0;
    std::vector<std::string> Header;
    std::vector<TNewType> Types;
    std::vector<TProperty> Properties;
    TIconPaths Icon;
    std::vector<std::string> KeptHolding;
};

// The icon section after a complete load: the first line "[Icon]" after the properties' closing
// empty line, then "SIZE=path" lines until an empty line, a line beginning with "[" or the end.
TIconPaths RefIcon(const std::vector<std::string>& lines, std::size_t from) {
    TIconPaths icon;
    std::size_t i = from;
    while (i < lines.size() && lines[i] != "[Icon]") ++i;
    while (++i < lines.size()) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '[') break;
        if (line.rfind("24=", 0) == 0) icon.Path24 = line.substr(3);
        if (line.rfind("36=", 0) == 0) icon.Path36 = line.substr(3);
        if (line.rfind("48=", 0) == 0) icon.Path48 = line.substr(3);
    }
    return icon;
}

// The holding section after a complete read: the first line "[Holding]" after the properties'
// closing empty line, then lines until an empty line, a line beginning with "[" or the end. A line
// "NAME=owned", "NAME=owned CLASS" (CLASS without blanks), "NAME=reference" or "NAME=event" (NAME
// up to the last "=") applies to the first type of its name among those read, when that type is a
// Component or Class type no earlier line applied to; the load keeps every other line.
void RefHolding(const std::vector<std::string>& lines, std::size_t from, RefResult& r, bool import) {
    std::size_t i = from;
    while (i < lines.size() && lines[i] != "[Holding]") ++i;
    std::set<std::string> applied;
    while (++i < lines.size()) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '[') break;
        bool understood = false;
        const std::size_t equals = line.rfind('=');
        if (equals != std::string::npos) {
            const std::string name = line.substr(0, equals);
            const std::string value = line.substr(equals + 1);
            const std::size_t blank = value.find(' ');
            const std::string word = value.substr(0, blank);
            const std::string createClass = blank == std::string::npos ? "" : value.substr(blank + 1);
            THolding holding = THolding::Value;
            if (word == "owned") holding = THolding::Owned;
            if (word == "reference") holding = THolding::Reference;
            if (word == "event") holding = THolding::Event;
            const bool classOk = blank == std::string::npos ||
                                 (holding == THolding::Owned && !createClass.empty() &&
                                  createClass.find(' ') == std::string::npos);
            TNewType* first = nullptr;
            for (TNewType& t : r.Types)
                if (t.Name == name) {
                    first = &t;
                    break;
                }
            if (holding != THolding::Value && classOk && first && first->Kind == TNewTypeKind::ntComponent &&
                applied.insert(name).second) {
                first->Holding = holding;
                first->CreateClass = createClass;
                understood = true;
            }
        }
        if (!understood && !import) r.KeptHolding.push_back(line);
    }
}

RefResult RefRead(std::string_view text, bool import, std::set<std::string> typeNames,
                  std::set<std::string> propertyNames) {
    RefResult r;
    const std::vector<std::string> lines = RefLines(text);
    if (lines.empty()) return r;
    if (lines[0] != "[Wrenfold 1.0]") {
        r.Status = ReadStatus::NotMine;
        return r;
    }
    if (!import) {
        for (std::size_t k = 1; k <= 3; ++k) {
            if (k >= lines.size()) return r;
            r.Header.push_back(lines[k]);
            ++r.HeaderFields;
        }
    }
    std::size_t i = 6;
    for (;; ++i) {
        if (i >= lines.size()) return r;
        if (lines[i].empty()) break;
        std::string rest = lines[i];
        TNewType t;
        t.Name = RefField(rest);
        if (import && !typeNames.insert(t.Name).second) continue;
        t.Kind = RefKind(RefField(rest));
        t.Definition = rest;
        r.Types.push_back(t);
    }
    i += 2;
    for (;; ++i) {
        if (i >= lines.size()) return r;
        if (lines[i].empty()) break;
        std::string rest = lines[i];
        TProperty p;
        p.Name = RefField(rest);
        if (import && !propertyNames.insert(p.Name).second) continue;
        p.PropType = RefField(rest);
        p.DefaultValue = RefField(rest);
        p.GetFunction = RefField(rest);
        p.SetFunction = RefField(rest);
        p.ArraySize = RefField(rest);
        p.IncludeIF = RefField(rest) == "T";
        p.IncludeCASE = RefField(rest) == "T";
        p.IsArray = RefField(rest) == "T";
        r.Properties.push_back(p);
    }
    r.Status = ReadStatus::Complete;
    if (!import) r.Icon = RefIcon(lines, i + 1);
    RefHolding(lines, i + 1, r, import);
    return r;
}

// ---- helpers ----

std::set<std::string> TypeNames(const TDescription& d) {
    std::set<std::string> s;
    for (const auto& t : d.NewTypeList) s.insert(t->Name);
    return s;
}
std::set<std::string> PropertyNames(const TDescription& d) {
    std::set<std::string> s;
    for (const auto& p : d.PropertyList) s.insert(p->Name);
    return s;
}

// The records appended from position `fromType` / `fromProperty` on equal the reference's.
void CheckAgainstReference(const ReadResult& r, const RefResult& ref, const TDescription& d,
                           std::size_t fromType, std::size_t fromProperty) {
    CHECK(r.Status == ref.Status);
    CHECK(r.Message.empty() == r.Ok());
    CHECK(r.HeaderFieldsRead == ref.HeaderFields);
    CHECK(r.HeaderRead == (ref.HeaderFields == 3));
    const std::string* header[] = {&r.Header.ComponentName, &r.Header.AncestorName, &r.Header.PalettePage};
    for (std::size_t k = 0; k < 3; ++k) CHECK(*header[k] == (k < ref.HeaderFields ? ref.Header[k] : ""));
    CHECK(r.TypesAppended == ref.Types.size());
    CHECK(r.PropertiesAppended == ref.Properties.size());
    CHECK(d.NewTypeList.Count() == fromType + ref.Types.size());
    CHECK(d.PropertyList.Count() == fromProperty + ref.Properties.size());
    for (std::size_t k = 0; k < ref.Types.size(); ++k) CHECK(*d.NewTypeList.At(fromType + k) == ref.Types[k]);
    for (std::size_t k = 0; k < ref.Properties.size(); ++k)
        CHECK(*d.PropertyList.At(fromProperty + k) == ref.Properties[k]);
}

class FixedClock : public Clock {
public:
    int CurrentYear() override { return 2001; }
    std::string ClockText() override { return "05/03/2001 14:30:00"; }
};

// The lines of the holding section a description of a load is written with: one for each type held
// otherwise than as a value (a load gives a holding only to the first Component or Class type of a
// name), then every kept line, and the section's heading when there is any.
std::size_t RefHoldingLines(const TDescription& d) {
    std::size_t n = d.KeptHoldingLines.size();
    for (const auto& t : d.NewTypeList)
        if (t->Kind == TNewTypeKind::ntComponent && t->Holding != THolding::Value) ++n;
    return n == 0 ? 0 : n + 1;
}

void CheckRoundTrip(const ComponentFileHeader& header, const TDescription& d) {
    const std::string text = WriteComponentText(header, d);
    const std::size_t iconLines =
        d.Icon.Empty() ? 0 : 1 + !d.Icon.Path24.empty() + !d.Icon.Path36.empty() + !d.Icon.Path48.empty();
    CHECK(SplitLines(text).size() ==
          d.NewTypeList.Count() + d.PropertyList.Count() + 10 + iconLines + RefHoldingLines(d));
    TDescription again;
    const ReadResult r = LoadComponentText(text, again);
    CHECK(r.Ok());
    CHECK(r.Header == header);
    CHECK(again.NewTypeList.Count() == d.NewTypeList.Count());
    CHECK(again.PropertyList.Count() == d.PropertyList.Count());
    for (std::size_t k = 0; k < d.NewTypeList.Count(); ++k)
        CHECK(*again.NewTypeList.At(k) == *d.NewTypeList.At(k));
    for (std::size_t k = 0; k < d.PropertyList.Count(); ++k)
        CHECK(*again.PropertyList.At(k) == *d.PropertyList.At(k));
    CHECK(again.Icon == d.Icon);
    CHECK(again.KeptHoldingLines == d.KeptHoldingLines);
    CHECK(WriteComponentText(header, again) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // 1. load, against the reference
    TDescription loaded;
    const ReadResult r = LoadComponentText(input, loaded);
    const RefResult ref = RefRead(input, false, {}, {});
    CheckAgainstReference(r, ref, loaded, 0, 0);
    CHECK(loaded.Icon == ref.Icon);
    CHECK(loaded.KeptHoldingLines == ref.KeptHolding);
    CHECK(loaded.CurrentNewType == loaded.NewTypeList.Last());
    CHECK(loaded.CurrentProperty == loaded.PropertyList.Last());

    // 2. write and load again
    CheckRoundTrip(r.Header, loaded);

    // 3. import the second part into the description loaded from the first, then once more
    if (size > 0) {
        const std::size_t cut = 1 + (size - 1) * data[0] / 256;
        TDescription d;
        LoadComponentText(input.substr(1, cut - 1), d);
        const std::set<std::string> typeNames = TypeNames(d);
        const std::set<std::string> propertyNames = PropertyNames(d);
        TProperty* const shownBefore = d.CurrentProperty;
        TNewType* const typeBefore = d.CurrentNewType;
        const std::size_t types = d.NewTypeList.Count();
        const std::size_t properties = d.PropertyList.Count();

        const TIconPaths iconBefore = d.Icon;
        const std::vector<std::string> keptBefore = d.KeptHoldingLines;
        const std::string_view second = input.substr(cut);
        const ReadResult ri = ImportComponentText(second, d);
        CheckAgainstReference(ri, RefRead(second, true, typeNames, propertyNames), d, types, properties);
        CHECK(d.CurrentProperty == (ri.PropertiesAppended ? d.PropertyList.Last() : shownBefore));
        CHECK(d.CurrentNewType == (ri.TypesAppended ? d.NewTypeList.Last() : typeBefore));
        CHECK(d.Icon == iconBefore);  // the import never takes the other file's icon
        CHECK(d.KeptHoldingLines == keptBefore);  // nor the lines of types it did not bring
        CHECK(TypeNames(d).size() == typeNames.size() + ri.TypesAppended);
        CHECK(PropertyNames(d).size() == propertyNames.size() + ri.PropertiesAppended);

        TProperty* const shown = d.CurrentProperty;
        const ReadResult twice = ImportComponentText(second, d);
        CHECK(twice.Status == ri.Status);
        CHECK(twice.TypesAppended == 0 && twice.PropertiesAppended == 0);
        CHECK(d.CurrentProperty == shown);
    }

    // 4. the generator takes whatever a file gave
    FixedClock clock;
    const std::string unit = GenerateUnit({r.Header.ComponentName, r.Header.AncestorName,
                                           r.Header.PalettePage, "Author", "", "(c) 2001 Author"},
                                          loaded, loaded.PropertyList.Count(), clock);
    CHECK(unit.ends_with("\r\nend.\r\n"));

    // 5. the files beside the unit: the input as an icon file, the icon files and the package of
    // the loaded header
    const UnitHeader header{r.Header.ComponentName, r.Header.AncestorName, r.Header.PalettePage,
                            r.Header.ComponentName, r.Header.PalettePage, r.Header.AncestorName};
    fuzz::CheckPngReading(input);
    fuzz::CheckIconFiles(header, input);
    fuzz::CheckPackage(header);
    return 0;
}
