#include "model/model.h"

#include <algorithm>
#include <array>

namespace wfold {

template <class Record>
Record* RecordList<Record>::Append(std::unique_ptr<Record> r) {
    Record* record = r.get();
    items_.push_back(std::move(r));
    ++index_[std::string_view(record->Name)];
    return items_.back().get();
}

template <class Record>
void RecordList<Record>::Unindex(const Record* r) {
    auto it = index_.find(r->Name);
    if (it == index_.end()) return;
    const std::size_t left = --it->second;
    const bool keyedToThis = it->first.data() == r->Name.data();
    if (left == 0 || keyedToThis) index_.erase(it);
    if (left == 0 || !keyedToThis) return;
    // Another record of the same name remains: key the entry to its Name instead.
    for (const auto& other : items_) {
        if (other.get() != r && other->Name == r->Name) {
            index_.emplace(std::string_view(other->Name), left);
            return;
        }
    }
}

template <class Record>
void RecordList<Record>::RemoveAt(std::size_t i) {
    Unindex(items_[i].get());
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

template <class Record>
void RecordList<Record>::Clear() {
    index_.clear();
    items_.clear();  // disposes the records in list order
}

template <class Record>
void RecordList<Record>::Rename(Record* r, const std::string& newName) {
    if (r->Name == newName) return;
    Unindex(r);
    r->Name = newName;
    ++index_[std::string_view(r->Name)];
}

template <class Record>
Record* RecordList<Record>::FindFirst(const std::string& name) const {
    if (!Contains(name)) return nullptr;
    for (const auto& r : items_)
        if (r->Name == name) return r.get();
    return nullptr;
}

template <class Record>
long RecordList<Record>::IndexOf(const Record* r) const {
    for (std::size_t i = items_.size(); i-- > 0;)  // the newest record is the usual one asked for
        if (items_[i].get() == r) return static_cast<long>(i);
    return -1;
}

template class RecordList<TProperty>;
template class RecordList<TNewType>;

void TDescription::ClearLists() {
    PropertyList.Clear();
    NewTypeList.Clear();
    CurrentProperty = nullptr;
    CurrentNewType = nullptr;
    Icon = {};
    KeptHoldingLines.clear();
    AncestorUnit.clear();
    PublishedMembers.clear();
    KeptSections.clear();
}

std::string* TIconPaths::ForSize(int size) {
    return const_cast<std::string*>(static_cast<const TIconPaths*>(this)->ForSize(size));
}

const std::string* TIconPaths::ForSize(int size) const {
    switch (size) {
        case 24:
            return &Path24;
        case 36:
            return &Path36;
        case 48:
            return &Path48;
        default:
            return nullptr;
    }
}

TNewType* FindNewType(const std::string& name, const TNewTypeList* list) {
    return list ? list->FindFirst(name) : nullptr;
}

const std::vector<std::string>& BuiltInTypes() {
    static const std::vector<std::string> names = {
        "Boolean",  "Integer",  "Cardinal", "Shortint",    "Smallint",   "Longint",    "BYTE",     "WORD",
        "DWORD",    "Single",   "Real",     "Double",      "Extended",   "Comp",       "Currency", "Char",
        "AnsiChar", "WideChar", "String",   "ShortString", "AnsiString", "WideString", "Pointer"};
    return names;
}

namespace {
template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& set) {
    return std::find(set.begin(), set.end(), name) != set.end();
}
}  // namespace

bool IsDefaultableType(std::string_view name) {
    static constexpr std::array<std::string_view, 13> set = {
        "Boolean", "Integer", "Cardinal", "Shortint", "Smallint", "Longint", "BYTE",
        "WORD",    "DWORD",   "Char",     "AnsiChar", "WideChar", "Pointer"};
    return IsOneOf(name, set);
}

bool IsNumericType(std::string_view name) {
    static constexpr std::array<std::string_view, 11> set = {"Integer",  "Cardinal", "Shortint", "Smallint",
                                                             "Longint",  "Single",   "Real",     "Double",
                                                             "Extended", "Comp",     "Currency"};
    return IsOneOf(name, set);
}

bool IsCharType(std::string_view name) {
    static constexpr std::array<std::string_view, 3> set = {"Char", "AnsiChar", "WideChar"};
    return IsOneOf(name, set);
}

bool IsStringType(std::string_view name) {
    static constexpr std::array<std::string_view, 4> set = {"ShortString", "String", "WideString",
                                                            "AnsiString"};
    return IsOneOf(name, set);
}

std::string_view SplitAt(std::string_view& text, std::string_view separator) {
    const auto pos = separator.empty() ? std::string_view::npos : text.find(separator);
    const std::string_view head = text.substr(0, pos);
    text.remove_prefix(pos == std::string_view::npos ? text.size() : pos + separator.size());
    return head;
}

std::string SplitAt(std::string& text, std::string_view separator) {
    const auto pos = separator.empty() ? std::string::npos : text.find(separator);
    if (pos == std::string::npos) {
        std::string head = std::move(text);
        text.clear();
        return head;
    }
    std::string head = text.substr(0, pos);
    text.erase(0, pos + separator.size());
    return head;
}

std::string PackRecordLines(const std::vector<std::string>& lines) {
    std::string packed;
    for (const auto& line : lines) {
        packed += line;
        packed += kLineToken;
    }
    return packed;
}

std::vector<std::string> UnpackRecordLines(std::string_view definition) {
    std::vector<std::string> lines;
    while (!definition.empty()) lines.emplace_back(SplitAt(definition, kLineToken));
    return lines;
}

}  // namespace wfold
