// The component description: property and type records, their two owning lists, the built-in
// type names, the four type classes, the head-off splitter and the name lookups.
//
// Texts are std::string holding 8-bit Windows-1252 bytes; an empty text and an absent text are
// the same. Nothing here touches the screen or a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/holding.h"

namespace wfold {

struct TProperty {
    std::string Name;
    std::string PropType;
    std::string DefaultValue;
    std::string GetFunction;  // empty: the property reads its private field directly
    std::string SetFunction;  // empty: the property writes its private field directly
    std::string ArraySize;
    bool IncludeIF = false;
    bool IncludeCASE = false;
    bool IsArray = false;

    bool operator==(const TProperty&) const = default;
};

enum class TNewTypeKind : std::uint8_t {
    ntSet = 0,
    ntComponent = 1,
    ntEnumerated = 2,
    ntRecord = 3,
    ntSomethingElse = 4,
};

struct TNewType {
    std::string Name;
    TNewTypeKind Kind = TNewTypeKind::ntSet;
    std::string Definition;  // a record's member lines, each followed by the token "CRLF"
    // How the component holds a property of a Component or Class type (model/holding.h); for an
    // owned object, the class the constructor creates (empty: the type's own name). Other kinds
    // are always plain values.
    THolding Holding = THolding::Value;
    std::string CreateClass{};

    bool operator==(const TNewType&) const = default;
};

// How many records bear each name: exact names, in one open-addressed array whose entries point at
// the records' Name strings, so that counting a name allocates nothing. An entry is 16 bytes (a
// large list's index is as many fresh pages as its records' names are few).
class NameCounts {
public:
    struct Slot {
        const std::string* Key = nullptr;  // null: free
        std::uint32_t Hash = 0;
        std::uint32_t Count = 0;
    };

    static std::uint32_t HashOf(std::string_view name);

    // Room for `n` names with the slots at most half full.
    void Reserve(std::size_t n);
    // One more record named `name`; the entry points at that string when it is the first of its
    // name, so the string must stay where it is (and keep its text) while it is indexed.
    void Add(const std::string& name) { Add(name, HashOf(name)); }
    void Add(const std::string& name, std::uint32_t hash);
    // Asks for the memory of the entry of `hash` ahead of an Add or Find of it.
    void Prefetch(std::uint32_t hash) const;
    // The entry of `name`, or null.
    Slot* Find(std::string_view name) const;
    void Erase(Slot* slot);
    void Clear();

private:
    Slot* Probe(std::string_view name, std::uint32_t hash) const;

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// An ordered list that owns its records and keeps a name index beside them, so that a name check
// costs O(1) however long the list. Lookups are exact and case-sensitive; the first record of a
// name wins. A record's Name must only change through Rename, or the index goes stale.
template <class Record>
class RecordList {
public:
    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    Record* At(std::size_t i) const { return items_[i].get(); }
    Record* Last() const { return items_.empty() ? nullptr : items_.back().get(); }

    Record* Append(std::unique_ptr<Record> r);
    // Appends every record of `records` in their order (null pointers are not allowed) and gives
    // the last one appended (null when there is none). The same as appending them one by one, in
    // one go: the index makes room once and fetches its entries a few records ahead.
    Record* AppendAll(std::vector<std::unique_ptr<Record>> records);
    // Makes room for `n` records in all, so that appending them reallocates nothing.
    void Reserve(std::size_t n) {
        items_.reserve(n);
        index_.Reserve(n);
    }
    void RemoveAt(std::size_t i);
    void Clear();
    void Rename(Record* r, const std::string& newName);

    bool Contains(const std::string& name) const { return index_.Find(name) != nullptr; }
    Record* FindFirst(const std::string& name) const;
    // Position of a record in the list, or -1 when it is not a member.
    long IndexOf(const Record* r) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void Unindex(const Record* r);

    std::vector<std::unique_ptr<Record>> items_;
    // name -> number of records of that name. The key is the Name of one of those records
    // (records never move, so the pointer stays valid while that record keeps its name).
    NameCounts index_;
};

extern template class RecordList<TProperty>;
extern template class RecordList<TNewType>;

using TPropertyList = RecordList<TProperty>;
using TNewTypeList = RecordList<TNewType>;

// The component's palette icon: one PNG file for each of the three sizes the IDEs look for (24, 36
// and 48 pixels square), each optional (empty: that size is not given). A path is held as the file
// system spells it; once a description came from a component file on disk, the paths are absolute.
// The component file keeps them relative to its own folder (persistence/component_file.h).
struct TIconPaths {
    static constexpr std::array<int, 3> Sizes = {24, 36, 48};

    std::string Path24;
    std::string Path36;
    std::string Path48;

    // The path of one of Sizes; null for any other size.
    std::string* ForSize(int size);
    const std::string* ForSize(int size) const;
    // True when no size is given.
    bool Empty() const { return Path24.empty() && Path36.empty() && Path48.empty(); }

    bool operator==(const TIconPaths&) const = default;
};

// The one description of a run: the two lists, the two current references (none or a member of
// their list) and the palette icon.
struct TDescription {
    TPropertyList PropertyList;
    TNewTypeList NewTypeList;
    TProperty* CurrentProperty = nullptr;
    TNewType* CurrentNewType = nullptr;
    TIconPaths Icon;
    // Lines of the component file's [Holding] section that apply to no type of the description
    // (another type's name, a word the program does not know): kept as they were, to be written
    // back.
    std::vector<std::string> KeptHoldingLines;
    // The unit of an ancestor the ancestor table does not know, as the user gave it (empty: none);
    // and the ancestor's members the user publishes ("property Align;"), in the order checked.
    std::string AncestorUnit;
    std::vector<std::string> PublishedMembers;
    // Sections of the component file after [End] that this program does not know, each as its
    // lines (the "[Name]" line first), kept to be written back unchanged.
    std::vector<std::vector<std::string>> KeptSections;

    bool PropertyExists(const std::string& name) const { return PropertyList.Contains(name); }
    bool NewTypeExists(const std::string& name) const { return NewTypeList.Contains(name); }
    // Disposes every property, then every type, and leaves both current references none, no icon
    // and no kept holding lines, no ancestor unit, no published members and no kept sections (New
    // and Open start from none).
    void ClearLists();
};

// The first record of `list` named exactly `name`, or none (also when there is no list).
TNewType* FindNewType(const std::string& name, const TNewTypeList* list);

// The 23 predefined type names, in the order the type box offers them.
const std::vector<std::string>& BuiltInTypes();

// The four type classes: fixed sets of built-in type names. A name belongs to a class as Pascal
// reads a type name: letters in any case ("byte" is BYTE), blanks around it aside.
bool IsDefaultableType(std::string_view name);
bool IsNumericType(std::string_view name);
bool IsCharType(std::string_view name);
bool IsStringType(std::string_view name);

// Cuts the head off `text` at the first `separator`: returns the characters before it and leaves
// the characters after it in `text`. Without a separator the whole text is the head and `text`
// becomes empty.
//
// Over a view the head is a view into the same text and the rest only moves its start, so one cut
// costs the length of its head and cutting a whole text into pieces is linear. Over a string the
// rest is moved to the front each time: fine for a few fields, quadratic in a loop over a long
// text, where a view is the one to use.
std::string_view SplitAt(std::string_view& text, std::string_view separator);
std::string SplitAt(std::string& text, std::string_view separator);

// The record-definition line token.
inline constexpr std::string_view kLineToken = "CRLF";

// Packs member lines into a record definition (each line followed by "CRLF") and back.
std::string PackRecordLines(const std::vector<std::string>& lines);
std::vector<std::string> UnpackRecordLines(std::string_view definition);

}  // namespace wfold
