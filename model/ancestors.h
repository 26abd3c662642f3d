// The ancestor table: for each class library, the classes a component may be derived from (and the
// classic names that cannot make one, so that the checks can say why), with the unit each needs,
// its kind, whether it paints itself and the members a descendant may publish. The window's
// Ancestor box, wfoldc, the checks, the property plans and the tests all read it.
//
// The Lazarus rows (lazarus_ancestors.inc) are derived from the installed LCL and FCL sources by
// model/lazarus_ancestors.py and checked in; a test derives them again. The Delphi rows
// (delphi_ancestors.inc) are typed from the VCL's documented units and declarations.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wfold {

// The class libraries whose classes differ: Delphi's VCL (both Delphi targets) and Lazarus's LCL
// with the FCL.
enum class ClassLibrary : std::uint8_t { Delphi, Lazarus };

enum class AncestorKind : std::uint8_t {
    NotComponent,  // no owner: it cannot go on a palette (TFont, TList, TStrings, ...)
    Component,     // a TComponent descendant that is no control
    Control,       // a TControl descendant without a window of its own
    WinControl,    // a TWinControl descendant
    FormLike,      // a form, a data module, TApplication or TScreen: made by the IDE, not on a palette
};

struct TAncestorRow {
    std::string_view Name;
    std::string_view Unit;  // the unit that declares it (Delphi: Delphi 2-5 and later)
    AncestorKind Kind;
    bool Paints;  // a TGraphicControl or TCustomControl descendant: it has a Paint method
    // Space-separated property and event names: those a descendant may publish (protected or
    // public), and those already published.
    std::string_view Publishable;
    std::string_view Published;
    // Delphi rows: the unit in Delphi 1 where it differs, "-" when Delphi 1 lacks the class.
    std::string_view Delphi1Unit = {};

    // A class a palette component can be derived from: the Ancestor box offers it.
    bool Offered() const {
        return Kind == AncestorKind::Component || Kind == AncestorKind::Control || Kind == AncestorKind::WinControl;
    }
    bool IsControl() const { return Kind == AncestorKind::Control || Kind == AncestorKind::WinControl; }
};

std::span<const TAncestorRow> AncestorTable(ClassLibrary library);
// The row of a class (compared without regard to case, blanks around the name ignored), or none.
const TAncestorRow* FindAncestor(ClassLibrary library, std::string_view name);
// The names the Ancestor box offers for a library, in alphabetical order.
std::vector<std::string_view> OfferedAncestors(ClassLibrary library);
// The words of a space-separated list; and whether the list holds a name (without regard to case).
std::vector<std::string_view> ListWords(std::string_view list);
bool ListHolds(std::string_view list, std::string_view name);
// For a class of the other library that this one lacks: this library's nearest classes as a text
// ("TBufDataset or TSQLQuery"), or empty.
std::string_view NearestClass(ClassLibrary library, std::string_view name);
// The kind as wfoldc --ancestors prints it: "component", "control", "windowed control", "not a
// component", "form-like".
std::string_view KindWord(AncestorKind kind);
// The classes whose constructor sets no size: a descendant starts at 100 x 25 pixels.
bool NeedsInitialSize(std::string_view ancestor);

}  // namespace wfold
