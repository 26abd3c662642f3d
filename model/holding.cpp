/*
 * Decides how a property of a class or event type is held and what its ancestor already offers,
 * from constant tables and the ancestor table. A type name leads to a row with its holding, unit
 * and event parameters, and a holding converts to and from its word in the component file.
 * Questions about members go through the ancestor's row, with TComponent standing in for an
 * unknown class. The event side builds a method name and can test a name against a list of control
 * methods; these are separate steps, so a caller has to combine them.
 */
#include "model/holding.h"

#include <algorithm>
#include <array>

namespace wfold {

namespace {

// Values follow the field order of TWellKnownType; a row that stops after the arguments gets
// HasOnChange false from the member's default.
constexpr TWellKnownType kWellKnown[] = {
    {"TFont", THolding::Owned, "", "Graphics", "", "", true},
    {"TPen", THolding::Owned, "", "Graphics", "", "", true},
    {"TBrush", THolding::Owned, "", "Graphics", "", "", true},
    {"TPicture", THolding::Owned, "", "Graphics", "", "", true},
    {"TBitmap", THolding::Owned, "", "Graphics", "", "", true},
    {"TIcon", THolding::Owned, "", "Graphics", "", "", true},
    // TStrings is abstract: the object behind it is a TStringList.
    {"TStrings", THolding::Owned, "TStringList", "Classes", "", "", true},
    {"TComponent", THolding::Reference, "", "Classes", "", ""},
    {"TControl", THolding::Reference, "", "Controls", "", ""},
    {"TWinControl", THolding::Reference, "", "Controls", "", ""},
    {"TCustomImageList", THolding::Reference, "", "ImgList", "", ""},
    {"TImageList", THolding::Reference, "", "Controls", "", ""},
    {"TPopupMenu", THolding::Reference, "", "Menus", "", ""},
    {"TNotifyEvent", THolding::Event, "", "Classes", "", ""},
    {"TKeyEvent", THolding::Event, "", "Controls", "var Key: Word; Shift: TShiftState", "Key, Shift"},
    {"TKeyPressEvent", THolding::Event, "", "Controls", "var Key: Char", "Key"},
    {"TMouseEvent", THolding::Event, "", "Controls",
     "Button: TMouseButton; Shift: TShiftState; X, Y: Integer", "Button, Shift, X, Y"},
    {"TMouseMoveEvent", THolding::Event, "", "Controls", "Shift: TShiftState; X, Y: Integer", "Shift, X, Y"},
};

// Methods of TControl and TWinControl (in either class library) that a fire method must not hide.
constexpr std::string_view kControlMethods[] = {
    "Click",          "DblClick",         "Change",        "Changed",           "Resize",
    "KeyDown",        "KeyPress",         "KeyUp",         "MouseDown",         "MouseMove",
    "MouseUp",        "MouseEnter",       "MouseLeave",    "Paint",             "Loaded",
    "DoEnter",        "DoExit",           "DoKeyDown",     "DoKeyPress",        "DoKeyUp",
    "DoMouseDown",    "DoMouseUp",        "DoMouseWheel",  "DoMouseWheelDown",  "DoMouseWheelUp",
    "DoMouseWheelHorz", "DoMouseWheelLeft", "DoMouseWheelRight", "DoContextPopup", "DoCanResize",
    "DoConstrainedResize", "DoDock",      "DoEndDock",     "DoEndDrag",         "DoStartDock",
    "DoStartDrag",    "DoUnDock",         "DoDockOver",    "DoAddDockClient",   "DoRemoveDockClient",
    "DoGetDockCaption", "DoAutoSize",     "DoAllAutoSize", "DoOnResize",        "DoOnChangeBounds",
    "DoOnShowHint",   "DoSetBounds",      "DoActionChange", "DoDragMsg",        "DoFloatMsg",
    "DoConstraintsChange", "DoBorderSpacingChange", "DoChildSizingChange", "DoFlipChildren",
    "DoAlignChildControls", "DoAdjustClientRectChange", "DoAutoAdjustLayout", "DoUTF8KeyPress",
};

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

std::string_view HoldingWord(THolding holding) {
    switch (holding) {
        case THolding::Owned:
            return "owned";
        case THolding::Reference:
            return "reference";
        case THolding::Event:
            return "event";
        // Value leaves the switch for the final return, so a number outside the enumeration also
        // reads as "value".
        case THolding::Value:
            break;
    }
    return "value";
}

std::optional<THolding> HoldingOfWord(std::string_view word) {
    // Each word is compared with what HoldingWord writes, so the two directions share one
    // spelling; a new holding has to join this list to be read back.
    for (const THolding h : {THolding::Value, THolding::Owned, THolding::Reference, THolding::Event})
        if (HoldingWord(h) == word) return h;
    return std::nullopt;
}

std::span<const TWellKnownType> WellKnownTypes() {
    return kWellKnown;
}

const TWellKnownType* FindWellKnownType(std::string_view name) {
    // The name is compared as given, without the trimming FindAncestor does: a blank beside it
    // means no match.
    for (const TWellKnownType& t : kWellKnown)
        if (SameText(t.Name, name)) return &t;
    return nullptr;
}

const TAncestorRow* DeclaringRow(std::string_view ancestorClass, ClassLibrary library) {
    const TAncestorRow* row = FindAncestor(library, ancestorClass);
    // An unlisted control class also falls back to TComponent's row, so members it gets from
    // TControl do not count as declared unless TComponent's row lists them.
    return row != nullptr ? row : FindAncestor(library, "TComponent");
}

bool AncestorDeclares(std::string_view ancestorClass, std::string_view member, ClassLibrary library) {
    const TAncestorRow* row = DeclaringRow(ancestorClass, library);
    return row != nullptr && (ListHolds(row->Publishable, member) || ListHolds(row->Published, member));
}

std::string FireMethodName(std::string_view eventName) {
    // The length test guards the index 2. OnClick has C there and becomes DoClick; On is too short
    // and becomes DoOn, and onClick keeps its prefix because the match is case-sensitive.
    if (eventName.size() > 2 && eventName.starts_with("On") && eventName[2] >= 'A' && eventName[2] <= 'Z')
        eventName.remove_prefix(2);
    return "Do" + std::string(eventName);
}

bool ControlHasMethod(std::string_view methodName) {
    return std::any_of(std::begin(kControlMethods), std::end(kControlMethods),
                       [methodName](std::string_view m) { return SameText(m, methodName); });
}

}  // namespace wfold
