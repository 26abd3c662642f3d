// The designer's view program (pascal/DesignerView.pas) is built from the harness unit, one small
// unit per case that registers the class to create and what is known of its properties, and a
// program that runs the cases. This file writes the case units and the program; check.h builds and
// runs them for one unit, the tests for many.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "generator/targets.h"
#include "model/model.h"

namespace wfold {

// A component to look at in the designer's view.
struct DesignerCase {
    std::string Name;       // in the reports and on the program's command line
    std::string UnitName;   // the component's unit
    std::string ClassName;  // the component's class
    std::string UnitBytes;  // the unit file, in the target's encoding
    std::vector<TNewType> Types;
    std::vector<TProperty> Props;
    // Published properties whose values Free Pascal's TypInfo cannot read, though the target's own
    // designer can: the harness checks that they are published, sets them, and notes what they
    // read ("note: changed: Co set to 2 reads 0"), but compares none of their values.
    std::set<std::string> UnreadableValues;
    // Members of the ancestor the unit publishes again ("property Align;").
    std::vector<std::string> Republished{};
};

// The unit that registers case `c` with the harness, with what its description says of every
// property (its default as a typed constant of the property's type, so the compiler reads it as the
// unit does); in Windows-1252, as the generator's texts.
std::string DesignerCaseUnit(const DesignerCase& c, const std::string& caseUnitName, Target target);

// The classes a unit without a description offers: those its Register procedure registers
// (`registrationText` holds the registration unit, when there is one), else every class its
// interface declares; the harness keeps the components among them.
std::vector<std::string> ComponentClassesOf(const std::string& unitText, const std::string& registrationText = {});

// The unit that registers every class of `classes` of unit `unitName` as a case of its own, named
// after the class, with no description: the array properties the unit declares must not be
// published.
std::string UndescribedCaseUnit(const std::string& unitName, const std::string& unitText,
                                const std::vector<std::string>& classes, const std::string& caseUnitName);

// The program that runs the cases the units of `caseUnits` register: every case, or the one named
// by its first argument; exit code 1 when one failed.
std::string DesignerProgram(const std::vector<std::string>& caseUnits);

}  // namespace wfold
