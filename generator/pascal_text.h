// Small text helpers of the generator and the checks, for names and values as Pascal reads them.
#pragma once

#include <string>
#include <string_view>

namespace wfold {

// ASCII letters in lower case: Pascal compares identifiers so.
std::string Lower(std::string_view text);
inline char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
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

// A set of names: the entries in one array, found through an open-addressed array of their hashes
// and places. An entry tells its own name (`KeyOf` gives it), so that the table holds no copy of
// the name and a description of 200,000 properties costs a few passes over little memory. Room for
// the expected number of names is made at once.
template <class Entry, class KeyOf>
class NameTable {
public:
    explicit NameTable(std::size_t expected = 16, KeyOf keyOf = KeyOf()) : keyOf_(keyOf) {
        entries_.reserve(expected);
        Rehash(expected);
    }

    // Inserts `entry`, whose name is `key`, and returns null; when the name is there already,
    // returns that entry and changes nothing.
    Entry* Insert(const NameKey& key, Entry entry) { return Insert(key, HashOf(key), std::move(entry)); }
    // The same with the key's HashOf, when the caller has it already.
    Entry* Insert(const NameKey& key, std::uint32_t hash, Entry entry) {
        if (Full(entries_.size() + 1)) Rehash(slots_.size());
        Slot& slot = Probe(key, hash);
        if (slot.Place != kFree) return &entries_[slot.Place];
        slot = {hash, static_cast<std::uint32_t>(entries_.size())};
        entries_.push_back(std::move(entry));
        return nullptr;
    }

    // Starts to fetch the slot where `key` is looked for, for an Insert or Find a little later: in a
    // large table nearly every look-up waits for memory, and a loop can fetch ahead.
    void Prefetch(const NameKey& key) const { Prefetch(HashOf(key)); }
    void Prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
    static std::uint32_t HashOf(const NameKey& key) { return static_cast<std::uint32_t>(HashName(key)); }

    // The entry whose name is `key`, or none.
    const Entry* Find(const NameKey& key) const {
        const std::uint32_t hash = static_cast<std::uint32_t>(HashName(key));
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.Place == kFree) return nullptr;
            if (s.Hash == hash && SameName(keyOf_(entries_[s.Place]), key)) return &entries_[s.Place];
        }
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
            if (s.Place == kFree || (s.Hash == hash && SameName(keyOf_(entries_[s.Place]), key))) return s;
        }
    }
    // Whether `n` names fill more than five eighths of the slots: a look-up then probes about two
    // slots, most often in one cache line.
    bool Full(std::size_t n) const { return 8 * n > 5 * slots_.size(); }
    // Room for `expected` names; the entries keep their places.
    void Rehash(std::size_t expected) {
        std::size_t size = 16;
        while (8 * (expected + 1) > 5 * size) size *= 2;
        std::vector<Slot> old(size, Slot{});
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.Place == kFree) continue;
            for (std::size_t i = s.Hash & (size - 1);; i = (i + 1) & (size - 1))
                if (slots_[i].Place == kFree) {
                    slots_[i] = s;
                    break;
                }
        }
    }

    KeyOf keyOf_;
    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
};

}  // namespace wfold
