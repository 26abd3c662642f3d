// Checks of a description before its unit is written: what would keep the unit from compiling, or
// would let a file name made from it leave its folder (errors), and what the user should know
// about a unit that compiles or may (warnings). Each finding names the component, property or type
// it is about and says what is wrong in plain words. The window shows the list before Generate
// Code writes the unit; wfoldc writes nothing when there is an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generator/generator.h"
#include "generator/package.h"
#include "generator/property_plan.h"
#include "model/model.h"

namespace wfold {

enum class CheckSeverity : std::uint8_t { Error, Warning };

struct CheckFinding {
    CheckSeverity Severity = CheckSeverity::Error;
    // What it is about: `component "MyLight"`, `property "my prop"`, `type "TColours"`.
    std::string Subject;
    std::string Message;

    bool operator==(const CheckFinding&) const = default;
};

// IsPascalIdentifier (package.h) tells a name of the language.
// A reserved word of Free Pascal in Delphi mode or of Delphi, in any case.
bool IsReservedWord(std::string_view name);
// A name that can be declared: an identifier that is not reserved. A file name made of one stays
// in its folder.
bool IsPlainIdentifier(std::string_view name);

// Every finding about the unit of `header` and `description` written for `target`: errors first,
// then warnings, each group in the order of the description (component, types, properties).
// `plans`: PlanUnit's plans of the same header, description and target, when the caller has made
// them for the writer; none: the checks make their own.
std::vector<CheckFinding> CheckUnit(const UnitHeader& header, const TDescription& description, Target target,
                                    const UnitPlans* plans = nullptr);

bool HasErrors(const std::vector<CheckFinding>& findings);

// "property "my prop": the name ..." (Windows-1252, as the names).
std::string FindingText(const CheckFinding& finding);

}  // namespace wfold
