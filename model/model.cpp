/*
 * Keeps the ordered lists of a description's properties and new types, with a hash index of their
 * names, and holds the helpers for built-in types and text splitting. A list owns its records
 * through unique_ptr; the index stores only a pointer to a record's Name, its hash and how many
 * records share it. So a record must stay at its address, and its name leaves the index before the
 * record is renamed or destroyed. Appending, removing and renaming keep list and index in step,
 * and a lookup by name asks the index before it scans the list.
 */
#include "model/model.h"

#include <algorithm>
#include <array>

#include "model/type_index.h"

namespace wfold {

std::uint32_t NameCounts::HashOf(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // Slots are picked by the low bits, so the high half is folded into them.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void NameCounts::Reserve(std::size_t n) {
    // The slot count stays a power of two, which the masks rely on, and leaves at least half free
    // for n names so that a probe ends: n = 8 needs 18 and gives 32.
    std::size_t size = 16;
    while (size < 2 * n + 2) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.Key != nullptr) *Probe(*s.Key, s.Hash) = s;
}

// Returns the entry of the name, or the empty slot where it belongs. The table must have slots and
// at least one of them free, or the search would not end.
NameCounts::Slot* NameCounts::Probe(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.Key == nullptr || (s.Hash == hash && *s.Key == name)) return const_cast<Slot*>(&s);
    }
}

void NameCounts::Prefetch(std::uint32_t hash) const {
    if (slots_.empty()) return;
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)], 1);
#endif
}

void NameCounts::Add(const std::string& name, std::uint32_t hash) {
    // Growth comes before the probe because it moves the slots. With 16 slots and 8 names, 2 * 9
    // exceeds 16, and Reserve(16) makes 64.
    if (2 * (used_ + 1) > slots_.size()) Reserve(std::max<std::size_t>(2 * used_, 8));
    Slot* s = Probe(name, hash);
    if (s->Key == nullptr) {
        *s = {&name, hash, 0};
        ++used_;
    }
    ++s->Count;
}

NameCounts::Slot* NameCounts::Find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    Slot* s = Probe(name, HashOf(name));
    return s->Key == nullptr ? nullptr : s;
}

void NameCounts::Erase(Slot* slot) {
    // Backward shift: each later entry of the run moves up into the hole when its home allows.
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = static_cast<std::size_t>(slot - slots_.data());
    for (std::size_t i = (hole + 1) & mask; slots_[i].Key != nullptr; i = (i + 1) & mask) {
        // Distances are taken modulo the table size, so runs across the end work. With the hole at
        // 5, an entry at 6 with home 5 moves (1 >= 1), while one with home 6 stays (0 >= 1 fails).
        const std::size_t home = slots_[i].Hash & mask;
        // Moves when its home is not in the stretch (hole, i].
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            slots_[hole] = slots_[i];
            hole = i;
        }
    }
    slots_[hole] = Slot{};
    --used_;
}

void NameCounts::Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
}

template <class Record>
Record* RecordList<Record>::Append(std::unique_ptr<Record> r) {
    Record* record = r.get();
    items_.push_back(std::move(r));
    index_.Add(record->Name);
    return record;
}

template <class Record>
Record* RecordList<Record>::AppendAll(std::vector<std::unique_ptr<Record>> records) {
    if (records.empty()) return nullptr;
    const std::size_t first = items_.size();
    // Reserved up front so that the table does not grow inside the loop, which would waste the
    // prefetches.
    index_.Reserve(first + records.size());
    if (items_.empty())
        items_ = std::move(records);  // the records' own array, as it stands
    else
        items_.insert(items_.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    // Each entry is asked for kAhead records before it is filled: a large index lies far outside
    // the caches, and one miss at a time would cost more than the rest of the work.
    constexpr std::size_t kAhead = 8;
    std::uint32_t hashes[kAhead];
    const std::size_t last = items_.size();
    // The kAhead extra rounds drain the ring: with 3 records from index 0, rounds 0 to 2 hash them
    // and rounds 8 to 10 add them.
    for (std::size_t i = first; i < last + kAhead; ++i) {
        // Must run before the new hash is stored, which takes the same place in the ring.
        if (i >= first + kAhead) index_.Add(items_[i - kAhead]->Name, hashes[(i - kAhead) % kAhead]);
        if (i < last) {
            const std::uint32_t hash = NameCounts::HashOf(items_[i]->Name);
            index_.Prefetch(hash);
            hashes[i % kAhead] = hash;
        }
    }
    return items_.back().get();
}

template <class Record>
void RecordList<Record>::Unindex(const Record* r) {
    NameCounts::Slot* slot = index_.Find(r->Name);
    if (slot == nullptr) return;
    const std::size_t left = --slot->Count;
    // The entry's key belongs to another record, so it stays valid without r.
    if (left > 0 && slot->Key != &r->Name) return;
    // Another record of the same name remains: key the entry to its Name instead.
    if (left > 0)
        for (const auto& other : items_)
            if (other.get() != r && other->Name == r->Name) {
                slot->Key = &other->Name;
                return;
            }
    index_.Erase(slot);
}

template <class Record>
void RecordList<Record>::RemoveAt(std::size_t i) {
    // The index needs the record's Name and may point at it, so the entry is settled before the
    // record is destroyed.
    Unindex(items_[i].get());
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

template <class Record>
void RecordList<Record>::Clear() {
    index_.Clear();
    items_.clear();  // disposes the records in list order
}

template <class Record>
void RecordList<Record>::Rename(Record* r, const std::string& newName) {
    if (r->Name == newName) return;
    // The entry may be keyed by this very string; changing its text in place would leave it under
    // the old hash.
    Unindex(r);
    r->Name = newName;
    index_.Add(r->Name);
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

// The templates' bodies are in this file, so a further record type needs its own line here.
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
            // Other sizes have no path, so callers have to allow for null.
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
// Whether `name` is one of the built-in types of `set`, compared as Pascal compares type names: the
// set is spelled as BuiltInTypes spells its names, and `name` is taken to that spelling first.
template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& set) {
    const std::string_view builtIn = CanonicalBuiltIn(name);
    // An empty result means the name is no built-in type, so unknown names give false.
    return !builtIn.empty() && std::find(set.begin(), set.end(), builtIn) != set.end();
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
    // An empty separator counts as not found: the whole text is the head and nothing remains.
    // Otherwise "a;b;c" split at ";" gives "a" and leaves "b;c".
    const auto pos = separator.empty() ? std::string_view::npos : text.find(separator);
    const std::string_view head = text.substr(0, pos);
    text.remove_prefix(pos == std::string_view::npos ? text.size() : pos + separator.size());
    return head;
}

std::string SplitAt(std::string& text, std::string_view separator) {
    const auto pos = separator.empty() ? std::string::npos : text.find(separator);
    if (pos == std::string::npos) {
        std::string head = std::move(text);
        // A moved-from string has no promised content, so it is emptied explicitly.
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
        // The token also ends the last line, so a trailing empty line survives unpacking: "a" and
        // "" pack to "a" and two tokens.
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
