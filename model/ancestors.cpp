/*
 * Answers questions about component ancestor classes by scanning constant tables from front to
 * back. One table of rows per class library is filled from an included list, and a smaller one
 * maps classes Lazarus lacks to substitutes. Class names from callers are trimmed of blanks and
 * compared with ASCII case folding, while the member lists inside a row stay plain text and are
 * split into words on demand. The tables are constexpr, so rows and names taken from them stay
 * valid for the whole run.
 */
#include "model/ancestors.h"

#include <algorithm>

namespace wfold {

namespace {

constexpr TAncestorRow kDelphiRows[] = {
#include "model/delphi_ancestors.inc"
};

constexpr TAncestorRow kLazarusRows[] = {
#include "model/lazarus_ancestors.inc"
};

// Classic VCL classes Lazarus lacks, and what a Lazarus writer derives from instead.
struct Nearest {
    std::string_view Name;
    std::string_view Instead;
};
constexpr Nearest kNearestInLazarus[] = {
    {"TTable", "TBufDataset or TSQLQuery"},  {"TQuery", "TSQLQuery"},
    {"TStoredProc", "TSQLQuery"},            {"TSession", "TSQLConnection"},
    {"TBatchMove", "TBufDataset"},           {"TTabbedNotebook", "TNotebook"},
    {"TTabSet", "TCustomTabControl"},        {"THeader", "TCustomHeaderControl"},
    {"TOutline", "TCustomTreeView"},         {"TDBLookupCombo", "TCustomDBComboBox"},
    {"TDBLookupList", "TCustomDBListBox"},   {"TDirectoryListBox", "TCustomFileListBox"},
    {"TDriveComboBox", "TCustomFilterComboBox"},
    // The dialogs are in the Printer4Lazarus package, which the LCL does not bring.
    {"TPrintDialog", "TCustomPrintDialog"},   {"TPrinterSetupDialog", "TCustomPrinterSetupDialog"},
};

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    // The length test comes first because std::equal reads b for as many characters as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // A non-blank exists here, so the second search cannot fail: for " TFont " the first is at 1,
    // the last at 5, and the length is 5.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::span<const TAncestorRow> AncestorTable(ClassLibrary library) {
    if (library == ClassLibrary::Lazarus) return kLazarusRows;
    return kDelphiRows;
}

const TAncestorRow* FindAncestor(ClassLibrary library, std::string_view name) {
    name = Trimmed(name);
    for (const TAncestorRow& row : AncestorTable(library))
        if (SameText(row.Name, name)) return &row;
    return nullptr;
}

std::vector<std::string_view> OfferedAncestors(ClassLibrary library) {
    std::vector<std::string_view> names;
    for (const TAncestorRow& row : AncestorTable(library))
        if (row.Offered()) names.push_back(row.Name);
    std::sort(names.begin(), names.end(), [](std::string_view a, std::string_view b) {
        // Folding case sorts a name starting with TDa before one starting with TDB; plain byte
        // order would reverse them.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return Lower(x) < Lower(y); });
    });
    return names;
}

std::vector<std::string_view> ListWords(std::string_view list) {
    std::vector<std::string_view> words;
    while (!list.empty()) {
        const auto start = list.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        list.remove_prefix(start);
        // find gives npos for the last word; the minimum turns that into the remaining length, so
        // remove_prefix stays in range.
        const auto end = std::min(list.find(' '), list.size());
        words.push_back(list.substr(0, end));
        list.remove_prefix(end);
    }
    return words;
}

bool ListHolds(std::string_view list, std::string_view name) {
    name = Trimmed(name);
    // Whole words are compared, so Color is not found in ParentColor, and an empty name matches
    // nothing because ListWords yields no empty word.
    for (std::string_view word : ListWords(list))
        if (SameText(word, name)) return true;
    return false;
}

std::string_view NearestClass(ClassLibrary library, std::string_view name) {
    if (library != ClassLibrary::Lazarus) return {};
    name = Trimmed(name);
    for (const Nearest& n : kNearestInLazarus)
        if (SameText(n.Name, name)) return n.Instead;
    return {};
}

std::string_view KindWord(AncestorKind kind) {
    switch (kind) {
        case AncestorKind::NotComponent:
            return "not a component";
        case AncestorKind::Component:
            return "component";
        case AncestorKind::Control:
            return "control";
        case AncestorKind::WinControl:
            return "windowed control";
        case AncestorKind::FormLike:
            break;
    }
    return "form-like";
}

bool NeedsInitialSize(std::string_view ancestor) {
    ancestor = Trimmed(ancestor);
    // Only these exact names count; a class derived from one of them gives false.
    for (std::string_view base : {"TControl", "TGraphicControl", "TWinControl", "TCustomControl"})
        if (SameText(base, ancestor)) return true;
    return false;
}

}  // namespace wfold
