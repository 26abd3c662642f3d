// Helpers every test layer shares.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generator/generator.h"
#include "model/model.h"

namespace wfold::test {

// A fresh folder in `parent` (made when missing), named PREFIX-XXXXXX; empty when it cannot be made.
inline std::string MakeFolderIn(const std::string& parent, std::string_view prefix) {
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
    std::string pattern = (std::filesystem::path(parent) / (std::string(prefix) + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// The clock of the tests: a fixed year, and a fixed clock text (by default 5 March 2001, 14:30);
// with several texts, one reading after the other, the last one from then on. It counts its
// readings.
class FixedClock : public Clock {
public:
    FixedClock() = default;
    FixedClock(int year, std::vector<std::string> texts) : Year(year), Texts(std::move(texts)) {}

    int CurrentYear() override {
        ++YearReads;
        return Year;
    }
    std::string ClockText() override {
        const std::size_t i = TextReads++;
        return Texts.empty() ? std::string() : Texts[std::min(i, Texts.size() - 1)];
    }

    int Year = 2001;
    std::vector<std::string> Texts = {"05/03/2001 14:30:00"};
    int YearReads = 0;
    std::size_t TextReads = 0;
};

// A description of these types and properties, in this order.
inline TDescription Describe(const std::vector<TNewType>& types, const std::vector<TProperty>& props) {
    TDescription d;
    for (const auto& t : types) d.NewTypeList.Append(std::make_unique<TNewType>(t));
    for (const auto& p : props) d.PropertyList.Append(std::make_unique<TProperty>(p));
    return d;
}

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file; false when that fails.
inline bool WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace wfold::test
