// Small text helpers of the generator and the checks, for names and values as Pascal reads them.
#pragma once

#include <string>
#include <string_view>

namespace wfold {

// ASCII letters in lower case: Pascal compares identifiers so.
std::string Lower(std::string_view text);
// Without the blanks and tabs around it.
std::string_view Trim(std::string_view text);

}  // namespace wfold

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace wfold {

// A name made of up to three pieces ("F" and a property's name; "Is", a name and "Stored"), as
// Pascal compares identifiers: ASCII letters in any case. The pieces are views: what they view
// must outlive the key.
struct NameKey {
    std::string_view Head{}, Body{}, Tail{};

    std::size_t Size() const { return Head.size() + Body.size() + Tail.size(); }
    std::string Text() const;
};

std::size_t HashName(const NameKey& key);
bool SameName(const NameKey& a, const NameKey& b);

// Names with a value each: the entries in one array, found through an open-addressed array of
// their hashes and places. No allocation per name, so that a description of 200,000 properties
// costs a few passes over memory.
template <class Value>
class NameTable {
public:
    explicit NameTable(std::size_t expected = 16) {
        entries_.reserve(expected);
        Rehash(expected);
    }

    // Inserts `key` with `value` and returns null; when the name is there already, returns its
    // value and changes nothing.
    Value* Insert(const NameKey& key, Value value) {
        if (2 * (entries_.size() + 1) > slots_.size()) Rehash(slots_.size());
        const std::uint32_t hash = static_cast<std::uint32_t>(HashName(key));
        Slot& slot = Probe(key, hash);
        if (slot.Place != kFree) return &entries_[slot.Place].second;
        slot = {hash, static_cast<std::uint32_t>(entries_.size())};
        entries_.emplace_back(key, std::move(value));
        return nullptr;
    }
    bool Contains(const NameKey& key) const {
        return const_cast<NameTable*>(this)->Probe(key, static_cast<std::uint32_t>(HashName(key))).Place != kFree;
    }

private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t Hash = 0;
        std::uint32_t Place = kFree;
    };

    Slot& Probe(const NameKey& key, std::uint32_t hash) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.Place == kFree || (s.Hash == hash && SameName(entries_[s.Place].first, key))) return s;
        }
    }
    // Room for `expected` names, the slots at most half full.
    void Rehash(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected + 2) size *= 2;
        slots_.assign(size, Slot{});
        for (std::size_t place = 0; place < entries_.size(); ++place) {
            const std::uint32_t hash = static_cast<std::uint32_t>(HashName(entries_[place].first));
            for (std::size_t i = hash & (size - 1);; i = (i + 1) & (size - 1))
                if (slots_[i].Place == kFree) {
                    slots_[i] = {hash, static_cast<std::uint32_t>(place)};
                    break;
                }
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::pair<NameKey, Value>> entries_;
};

}  // namespace wfold
