/*
 * Turns a component's description, or just its source text, into Free Pascal source that states
 * what to expect of its properties. DesignerCaseUnit works from a description and picks an
 * expectation for each property. ComponentClassesOf and UndescribedCaseUnit have only source text,
 * so they run regular expressions over it once CodeOnly has blanked comments and strings. The
 * functions return text and write no files. The case unit names must be the ones later given to
 * DesignerProgram: its uses clause pulls those units in, and their initialization sections
 * register the cases before RunCases starts.
 */
#include "check/designer_case.h"

#include <algorithm>
#include <regex>

#include "generator/pascal_text.h"
#include "generator/property_plan.h"

namespace wfold {
namespace {

std::string PascalString(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        // Pascal writes an apostrophe inside a literal as two, so don't becomes 'don''t'.
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

// True when Free Pascal's TypInfo reads `p` as 0 whatever its value: a Comp read or written through
// a method. The Lazarus designer would show and save 0, so a Lazarus unit must keep it public.
bool FreePascalReadsAsZero(const TProperty& p) {
    // One accessor method is enough to make the value unreadable; a Comp with neither is read as
    // usual.
    return Lower(p.PropType) == "comp" && !(p.GetFunction.empty() && p.SetFunction.empty());
}

// The type a property of the description names, when it is one of the description's types: the
// first of that name, letters in any case, as the compiler finds it.
const TNewType* DescriptionTypeOf(const DesignerCase& c, const TProperty& p) {
    // The result points into c.Types, so it lasts only as long as that vector is unchanged. A type
    // the description does not declare, such as Integer, gives null.
    for (const TNewType& t : c.Types)
        if (SameName({Trim(t.Name)}, {Trim(p.PropType)})) return &t;
    return nullptr;
}

// The unit's text with its comments and strings blanked (line ends kept), so that words in them
// are not read as code.
std::string CodeOnly(const std::string& text) {
    std::string out = text;
    std::size_t i = 0;
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n' && out[k] != '\r') out[k] = ' ';
    };
    // Whichever opener comes first wins and the scan jumps past its end, so a brace inside a
    // string starts no comment and an apostrophe inside a comment starts no string. A comment left
    // open runs to the end of the text.
    while (i < out.size()) {
        std::size_t end = std::string::npos;
        if (out[i] == '{') {
            end = out.find('}', i);
            end = end == std::string::npos ? out.size() : end + 1;
        } else if (out.compare(i, 2, "(*") == 0) {
            // Searching from i + 2 keeps the star of the opener from also closing it, as in "(*)".
            end = out.find("*)", i + 2);
            end = end == std::string::npos ? out.size() : end + 2;
        } else if (out.compare(i, 2, "//") == 0) {
            end = out.find('\n', i);
            if (end == std::string::npos) end = out.size();
        } else if (out[i] == '\'') {
            end = out.find('\'', i + 1);
            end = end == std::string::npos ? out.size() : end + 1;
            // The quotes themselves stay, because the RegisterComponents pattern needs them around
            // the page name. A doubled apostrophe reads as two adjacent strings: 'it''s' becomes '
            // '' '.
            blank(i + 1, end - 1);
            i = end;
            continue;
        }
        if (end == std::string::npos) {
            ++i;
            continue;
        }
        blank(i, end);
        i = end;
    }
    return out;
}

// The interface part of a unit's code: up to its "implementation".
std::string InterfaceOf(const std::string& code) {
    static const std::regex implementation(R"(\bimplementation\b)", std::regex::icase);
    std::smatch m;
    // Expects text already through CodeOnly, or the word in a comment would cut it short. Text
    // without the word is returned whole.
    return std::regex_search(code, m, implementation) ? code.substr(0, m.position(0)) : code;
}

}  // namespace

std::string DesignerCaseUnit(const DesignerCase& c, const std::string& caseUnitName, Target target) {
    std::vector<std::string> uses = {"SysUtils", "Classes", "TypInfo", "Graphics", "Controls", "DesignerView"};
    // Held in lower case because Pascal ignores case in unit names and rejects a unit listed
    // twice.
    std::set<std::string> seen;
    for (const auto& u : uses) seen.insert(Lower(u));
    // The units of the description's Component or Class types: a default may name what they declare.
    for (const TNewType& t : c.Types)
        if (t.Kind == TNewTypeKind::ntComponent && !t.Definition.empty() && seen.insert(Lower(t.Definition)).second)
            uses.push_back(t.Definition);
    // The component's unit last: its declarations win over those of the same name.
    if (seen.insert(Lower(c.UnitName)).second) uses.push_back(c.UnitName);

    std::string text = "unit " + caseUnitName + ";\r\n\r\n{$mode delphi}{$H+}\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nuses\r\n ";
    for (std::size_t i = 0; i < uses.size(); ++i) text += " " + uses[i] + (i + 1 < uses.size() ? "," : ";\r\n\r\n");
    // Collected apart in one pass over the properties, since the constants must be declared before
    // the procedure that uses them.
    std::string consts, calls;
    for (const TProperty& p : c.Props) {
        const std::string name = PascalString(p.Name);
        const TNewType* type = DescriptionTypeOf(c, p);
        // Tested before the default, so a property that must stay unpublished gets no constant
        // even when it has one.
        if (p.IsArray || (target == Target::Lazarus && FreePascalReadsAsZero(p))) {
            calls += "  ExpectUnpublished(" + name + ");\r\n";
        } else if (type != nullptr && type->Kind == TNewTypeKind::ntComponent && type->Holding == THolding::Owned) {
            calls += "  ExpectOwned(" + name + ", TypeInfo(" + p.PropType + "), " +
                     PascalString(type->CreateClass.empty() ? type->Name : type->CreateClass) + ");\r\n";
        } else if (!HasDefault(p)) {
            calls += "  ExpectEmpty(" + name + ", TypeInfo(" + p.PropType + "));\r\n";
        } else {
            // A Width of type Integer with default 5 gives the constant "DefaultWidth: Integer =
            // 5;" and the call Expect('Width', TypeInfo(Integer), DefaultWidth,
            // SizeOf(DefaultWidth)).
            const std::string constant = "Default" + p.Name;
            consts += "  " + constant + ": " + p.PropType + " = " + p.DefaultValue + ";\r\n";
            calls += "  Expect(" + name + ", TypeInfo(" + p.PropType + "), " + constant + ", SizeOf(" + constant +
                     "));\r\n";
        }
        // Comes in addition to the expectation chosen above and after it, not in its place.
        if (c.UnreadableValues.contains(p.Name)) calls += "  SkipValueChecks(" + name + ");\r\n";
        if (type != nullptr && type->Kind == TNewTypeKind::ntComponent && type->Holding == THolding::Value)
            calls += "  ExpectPlainValue(" + name + ");\r\n";
    }
    for (const std::string& m : c.Republished) calls += "  ExpectRepublished(" + PascalString(m) + ");\r\n";
    // A const keyword with no declaration after it would not compile.
    if (!consts.empty()) text += "const\r\n" + consts + "\r\n";
    text += "procedure Expectations;\r\nbegin\r\n" + calls + "end;\r\n\r\ninitialization\r\n  AddCase(" +
            PascalString(c.Name) + ", " + c.ClassName + ", Expectations);\r\n\r\nend.\r\n";
    return text;
}

std::vector<std::string> ComponentClassesOf(const std::string& unitText, const std::string& registrationText) {
    const std::string declarations = InterfaceOf(CodeOnly(unitText));
    // The opening parenthesis is required, so a forward "TFoo = class;" and a "class of" type do
    // not match.
    static const std::regex classDeclaration(R"(\b([A-Za-z_]\w*)\s*=\s*class\s*\()", std::regex::icase);
    std::vector<std::string> declared;
    for (auto it = std::sregex_iterator(declarations.begin(), declarations.end(), classDeclaration);
         it != std::sregex_iterator(); ++it)
        declared.push_back((*it)[1]);
    // RegisterComponents('Page', [TA, TB]) in either unit (the palette page is a string, blanked).
    static const std::regex registration(R"(\bRegisterComponents\s*\(\s*'[^']*'\s*,\s*\[([^\]]*)\])", std::regex::icase);
    static const std::regex word(R"([A-Za-z_]\w*)");
    std::vector<std::string> registered;
    for (const std::string& text : {unitText, registrationText}) {
        // The whole text is searched here, not just the interface, because the Register
        // procedure's body stands in the implementation.
        const std::string code = CodeOnly(text);
        for (auto it = std::sregex_iterator(code.begin(), code.end(), registration); it != std::sregex_iterator(); ++it) {
            // A named copy, because the word iterator below keeps iterators into the string it
            // walks. Words in the list that are not declared classes, such as a unit name before a
            // dot, match nothing and drop out.
            const std::string list = (*it)[1];
            for (auto w = std::sregex_iterator(list.begin(), list.end(), word); w != std::sregex_iterator(); ++w)
                for (const std::string& d : declared)
                    if (Lower(d) == Lower((*w)[0].str()) &&
                        std::find(registered.begin(), registered.end(), d) == registered.end())
                        registered.push_back(d);
        }
    }
    // Registered classes keep the spelling of their declaration and the order of registration,
    // each once.
    return registered.empty() ? declared : registered;
}

std::string UndescribedCaseUnit(const std::string& unitName, const std::string& unitText,
                                const std::vector<std::string>& classes, const std::string& caseUnitName) {
    const std::string declarations = InterfaceOf(CodeOnly(unitText));
    // The bracket straight after the name marks an array property; "property Items: TStrings" does
    // not match.
    static const std::regex arrayProperty(R"(\bproperty\s+([A-Za-z_]\w*)\s*\[)", std::regex::icase);
    std::string calls;
    // All the classes share one Expectations procedure, so a name that several of them declare is
    // listed once.
    std::set<std::string> seen;
    for (auto it = std::sregex_iterator(declarations.begin(), declarations.end(), arrayProperty);
         it != std::sregex_iterator(); ++it)
        if (seen.insert(Lower((*it)[1].str())).second)
            calls += "  ExpectUnpublished(" + PascalString((*it)[1]) + ");\r\n";
    std::string text = "unit " + caseUnitName +
                       ";\r\n\r\n{$mode delphi}{$H+}\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nuses\r\n  "
                       "SysUtils, Classes, DesignerView, " +
                       unitName + ";\r\n\r\nprocedure Expectations;\r\nbegin\r\n" + calls +
                       "end;\r\n\r\ninitialization\r\n";
    // Qualified with the unit's name, so a class of the same name in another used unit cannot be
    // taken instead.
    for (const std::string& c : classes)
        text += "  AddUndescribedCase(" + PascalString(c) + ", " + unitName + "." + c + ", Expectations);\r\n";
    return text + "\r\nend.\r\n";
}

std::string DesignerProgram(const std::vector<std::string>& caseUnits) {
    // Interfaces stands before Forms because it brings in the LCL's widget set, which the
    // application needs.
    std::string program = "program designerrun;\r\n\r\n{$mode delphi}{$H+}\r\n\r\nuses\r\n  Interfaces, Forms, DesignerView";
    for (const std::string& u : caseUnits) program += ",\r\n  " + u;
    // Any positive result becomes 1: a Unix exit status keeps eight bits, so 256 would otherwise
    // look like success.
    return program +
           ";\r\n\r\nbegin\r\n  Application.Initialize;\r\n  if ParamCount > 0 then\r\n    ExitCode := RunCases(ParamStr(1))\r\n"
           "  else\r\n    ExitCode := RunCases('');\r\n  if ExitCode > 0 then\r\n    ExitCode := 1;\r\nend.\r\n";
}

}  // namespace wfold
