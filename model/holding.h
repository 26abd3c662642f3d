// How a component holds a property whose type is a Component or Class type, and what the ancestor
// classes already declare.
//
// A component holds such an object in one of four ways: as a value it does not own (the pointer is
// kept as given), as an object it owns (created in the constructor, freed in the destructor, copied
// by Assign in the setter), as a reference to another component (cleared when that component is
// freed), or as an event (a method pointer). A table of well-known class names gives the usual way,
// the class to create and the unit; the ancestor table (model/ancestors.h) says which members an
// ancestor declares, so that a member of the same name is re-published rather than shadowed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/ancestors.h"

namespace wfold {

enum class THolding : std::uint8_t {
    Value = 0,  // a value it does not own: the field keeps what the setter is given
    Owned,      // an object it owns
    Reference,  // a reference to another component
    Event,      // a method pointer
};

// The word of a holding in the component file ("owned", "reference", "event"; "value" for Value),
// and back (none for any other word; case counts).
std::string_view HoldingWord(THolding holding);
std::optional<THolding> HoldingOfWord(std::string_view word);

struct TWellKnownType {
    std::string_view Name;
    THolding Holding;
    std::string_view CreateClass;  // owned: the class the constructor creates (empty: Name itself)
    std::string_view Unit;         // the unit that declares the type
    // Event: the parameters after Sender, as declared ("var Key: Word; Shift: TShiftState"), and the
    // arguments that pass them on ("Key, Shift"); both empty for TNotifyEvent.
    std::string_view Parameters;
    std::string_view Arguments;
    // Owned: the object the constructor creates has an OnChange event (a TNotifyEvent) that fires
    // on every change of its contents, in both class libraries.
    bool HasOnChange = false;
};

// Every well-known type, and the one of a name (letters in any case, as Pascal compares type
// names), or none.
std::span<const TWellKnownType> WellKnownTypes();
const TWellKnownType* FindWellKnownType(std::string_view name);

// True when `ancestorClass` already declares a property or event named `member` (compared without
// regard to case) in `library`, as its row of the ancestor table says (a class not in the table
// declares what TComponent does): such a member is re-published ("property Font;"), never declared
// again.
bool AncestorDeclares(std::string_view ancestorClass, std::string_view member, ClassLibrary library);
// The row of the ancestor table whose Publishable and Published lists say what `ancestorClass`
// declares: its own, else TComponent's (null only when the table has neither).
const TAncestorRow* DeclaringRow(std::string_view ancestorClass, ClassLibrary library);

// The name of the method that fires an event: "Do" and the event's name, without a leading "On"
// when an upper-case letter follows it (OnChange: DoChange; Online: DoOnline).
std::string FireMethodName(std::string_view eventName);

// True when TControl or TWinControl already has a method of this name (DoEnter, DoExit, Click, ...),
// compared without regard to case: a method of that name is not written.
bool ControlHasMethod(std::string_view methodName);

}  // namespace wfold
