#include "model/holding.h"

#include <algorithm>
#include <array>

namespace wfold {

namespace {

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

constexpr std::uint8_t kDelphi = 1 << static_cast<int>(ClassLibrary::Delphi);
constexpr std::uint8_t kLazarus = 1 << static_cast<int>(ClassLibrary::Lazarus);
constexpr std::uint8_t kBoth = kDelphi | kLazarus;

struct AncestorClass {
    std::string_view Name;
    AncestorLevel Level;
};

// Ancestor classes whose level is known: the three bases and the usual descendants of the two
// class libraries.
constexpr AncestorClass kAncestorClasses[] = {
    {"TComponent", AncestorLevel::Component},
    {"TControl", AncestorLevel::Control},
    {"TGraphicControl", AncestorLevel::Control},
    {"TBevel", AncestorLevel::Control},
    {"TCustomImage", AncestorLevel::Control},
    {"TImage", AncestorLevel::Control},
    {"TCustomLabel", AncestorLevel::Control},
    {"TLabel", AncestorLevel::Control},
    {"TDBText", AncestorLevel::Control},
    {"TPaintBox", AncestorLevel::Control},
    {"TShape", AncestorLevel::Control},
    {"TSpeedButton", AncestorLevel::Control},
    {"TWinControl", AncestorLevel::WinControl},
    {"TCustomControl", AncestorLevel::WinControl},
    {"TScrollingWinControl", AncestorLevel::WinControl},
    {"TScrollBox", AncestorLevel::WinControl},
    {"TCustomForm", AncestorLevel::WinControl},
    {"TForm", AncestorLevel::WinControl},
    {"TCustomPanel", AncestorLevel::WinControl},
    {"TPanel", AncestorLevel::WinControl},
    {"TCustomEdit", AncestorLevel::WinControl},
    {"TEdit", AncestorLevel::WinControl},
    {"TMaskEdit", AncestorLevel::WinControl},
    {"TCustomMemo", AncestorLevel::WinControl},
    {"TMemo", AncestorLevel::WinControl},
    {"TButton", AncestorLevel::WinControl},
    {"TBitBtn", AncestorLevel::WinControl},
    {"TCheckBox", AncestorLevel::WinControl},
    {"TRadioButton", AncestorLevel::WinControl},
    {"TCustomComboBox", AncestorLevel::WinControl},
    {"TComboBox", AncestorLevel::WinControl},
    {"TCustomListBox", AncestorLevel::WinControl},
    {"TListBox", AncestorLevel::WinControl},
    {"TCustomGroupBox", AncestorLevel::WinControl},
    {"TGroupBox", AncestorLevel::WinControl},
    {"TRadioGroup", AncestorLevel::WinControl},
    {"TScrollBar", AncestorLevel::WinControl},
    {"TDrawGrid", AncestorLevel::WinControl},
    {"TStringGrid", AncestorLevel::WinControl},
    {"TNotebook", AncestorLevel::WinControl},
};

// What each base class declares that a descendant may publish, and in which class library.
constexpr TAncestorMember kMembers[] = {
    {"Name", AncestorLevel::Component, kBoth},
    {"Tag", AncestorLevel::Component, kBoth},

    {"Action", AncestorLevel::Control, kBoth},
    {"Align", AncestorLevel::Control, kBoth},
    {"Anchors", AncestorLevel::Control, kBoth},
    {"AutoSize", AncestorLevel::Control, kBoth},
    {"BiDiMode", AncestorLevel::Control, kBoth},
    {"Caption", AncestorLevel::Control, kBoth},
    {"ClientHeight", AncestorLevel::Control, kBoth},
    {"ClientWidth", AncestorLevel::Control, kBoth},
    {"Color", AncestorLevel::Control, kBoth},
    {"Constraints", AncestorLevel::Control, kBoth},
    {"Cursor", AncestorLevel::Control, kBoth},
    {"DragCursor", AncestorLevel::Control, kBoth},
    {"DragKind", AncestorLevel::Control, kBoth},
    {"DragMode", AncestorLevel::Control, kBoth},
    {"Enabled", AncestorLevel::Control, kBoth},
    {"Font", AncestorLevel::Control, kBoth},
    {"Height", AncestorLevel::Control, kBoth},
    {"HelpContext", AncestorLevel::Control, kBoth},
    {"Hint", AncestorLevel::Control, kBoth},
    {"Left", AncestorLevel::Control, kBoth},
    {"ParentBiDiMode", AncestorLevel::Control, kBoth},
    {"ParentColor", AncestorLevel::Control, kBoth},
    {"ParentFont", AncestorLevel::Control, kBoth},
    {"ParentShowHint", AncestorLevel::Control, kBoth},
    {"PopupMenu", AncestorLevel::Control, kBoth},
    {"ShowHint", AncestorLevel::Control, kBoth},
    {"Text", AncestorLevel::Control, kBoth},
    {"Top", AncestorLevel::Control, kBoth},
    {"Visible", AncestorLevel::Control, kBoth},
    {"Width", AncestorLevel::Control, kBoth},
    {"OnClick", AncestorLevel::Control, kBoth},
    {"OnConstrainedResize", AncestorLevel::Control, kBoth},
    {"OnContextPopup", AncestorLevel::Control, kBoth},
    {"OnDblClick", AncestorLevel::Control, kBoth},
    {"OnDragDrop", AncestorLevel::Control, kBoth},
    {"OnDragOver", AncestorLevel::Control, kBoth},
    {"OnEndDock", AncestorLevel::Control, kBoth},
    {"OnEndDrag", AncestorLevel::Control, kBoth},
    {"OnMouseDown", AncestorLevel::Control, kBoth},
    {"OnMouseMove", AncestorLevel::Control, kBoth},
    {"OnMouseUp", AncestorLevel::Control, kBoth},
    {"OnResize", AncestorLevel::Control, kBoth},
    {"OnStartDock", AncestorLevel::Control, kBoth},
    {"OnStartDrag", AncestorLevel::Control, kBoth},
    {"OnCanResize", AncestorLevel::Control, kDelphi},
    {"BorderSpacing", AncestorLevel::Control, kLazarus},
    {"HelpKeyword", AncestorLevel::Control, kLazarus},
    {"HelpType", AncestorLevel::Control, kLazarus},
    {"OnChangeBounds", AncestorLevel::Control, kLazarus},
    {"OnEditingDone", AncestorLevel::Control, kLazarus},
    {"OnMouseEnter", AncestorLevel::Control, kLazarus},
    {"OnMouseLeave", AncestorLevel::Control, kLazarus},
    {"OnMouseWheel", AncestorLevel::Control, kLazarus},
    {"OnMouseWheelDown", AncestorLevel::Control, kLazarus},
    {"OnMouseWheelUp", AncestorLevel::Control, kLazarus},
    {"OnMouseWheelHorz", AncestorLevel::Control, kLazarus},
    {"OnMouseWheelLeft", AncestorLevel::Control, kLazarus},
    {"OnMouseWheelRight", AncestorLevel::Control, kLazarus},
    {"OnShowHint", AncestorLevel::Control, kLazarus},
    {"OnTripleClick", AncestorLevel::Control, kLazarus},
    {"OnQuadClick", AncestorLevel::Control, kLazarus},

    {"DockSite", AncestorLevel::WinControl, kBoth},
    {"TabOrder", AncestorLevel::WinControl, kBoth},
    {"TabStop", AncestorLevel::WinControl, kBoth},
    {"UseDockManager", AncestorLevel::WinControl, kBoth},
    {"OnDockDrop", AncestorLevel::WinControl, kBoth},
    {"OnDockOver", AncestorLevel::WinControl, kBoth},
    {"OnEnter", AncestorLevel::WinControl, kBoth},
    {"OnExit", AncestorLevel::WinControl, kBoth},
    {"OnGetSiteInfo", AncestorLevel::WinControl, kBoth},
    {"OnKeyDown", AncestorLevel::WinControl, kBoth},
    {"OnKeyPress", AncestorLevel::WinControl, kBoth},
    {"OnKeyUp", AncestorLevel::WinControl, kBoth},
    {"OnUnDock", AncestorLevel::WinControl, kBoth},
    {"Ctl3D", AncestorLevel::WinControl, kDelphi},
    {"ParentCtl3D", AncestorLevel::WinControl, kDelphi},
    {"ImeMode", AncestorLevel::WinControl, kDelphi},
    {"ImeName", AncestorLevel::WinControl, kDelphi},
    {"BorderStyle", AncestorLevel::WinControl, kLazarus},
    {"BorderWidth", AncestorLevel::WinControl, kLazarus},
    {"ChildSizing", AncestorLevel::WinControl, kLazarus},
    {"DoubleBuffered", AncestorLevel::WinControl, kLazarus},
    {"ParentBackground", AncestorLevel::WinControl, kLazarus},
    {"ParentDoubleBuffered", AncestorLevel::WinControl, kLazarus},
    {"OnUTF8KeyPress", AncestorLevel::WinControl, kLazarus},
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
        case THolding::Value:
            break;
    }
    return "value";
}

std::optional<THolding> HoldingOfWord(std::string_view word) {
    for (const THolding h : {THolding::Value, THolding::Owned, THolding::Reference, THolding::Event})
        if (HoldingWord(h) == word) return h;
    return std::nullopt;
}

std::span<const TWellKnownType> WellKnownTypes() {
    return kWellKnown;
}

const TWellKnownType* FindWellKnownType(std::string_view name) {
    for (const TWellKnownType& t : kWellKnown)
        if (t.Name == name) return &t;
    return nullptr;
}

std::span<const TAncestorMember> AncestorMembers() {
    return kMembers;
}

AncestorLevel LevelOfAncestor(std::string_view ancestorClass) {
    for (const AncestorClass& c : kAncestorClasses)
        if (SameText(c.Name, ancestorClass)) return c.Level;
    return AncestorLevel::Component;
}

bool AncestorDeclares(std::string_view ancestorClass, std::string_view member, ClassLibrary library) {
    const AncestorLevel level = LevelOfAncestor(ancestorClass);
    for (const TAncestorMember& m : kMembers)
        if (m.In(library) && m.Level <= level && SameText(m.Name, member)) return true;
    return false;
}

std::string FireMethodName(std::string_view eventName) {
    if (eventName.size() > 2 && eventName.starts_with("On") && eventName[2] >= 'A' && eventName[2] <= 'Z')
        eventName.remove_prefix(2);
    return "Do" + std::string(eventName);
}

bool ControlHasMethod(std::string_view methodName) {
    return std::any_of(std::begin(kControlMethods), std::end(kControlMethods),
                       [methodName](std::string_view m) { return SameText(m, methodName); });
}

}  // namespace wfold
