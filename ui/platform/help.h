// Help: every topic number of the help file, the help context a widget carries, and the one way a
// form answers F1.
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace wfold {

class HelpSystem;

// The help file's topics, by context number. Every window, control, menu item and dialog that has
// help names one of these; each has its page in ui/help (topic_<number>.html), listed in the
// contents.
namespace help {
enum Topic : int {
    MainWindow = 10,
    SetFunctionCheckBox = 20,
    GetFunctionCheckBox = 30,
    ComponentName = 40,
    PropertyList = 50,
    TypeList = 60,
    DefaultValue = 70,
    OutputCode = 80,
    NewProperty = 90,
    DeleteThisType = 100,
    NewType = 110,
    GetFunctionField = 120,
    SetFunctionField = 130,
    PalettePage = 140,
    Author = 150,
    Email = 160,
    IncludeIfCode = 170,
    IncludeCaseCode = 180,
    Copyright = 190,
    Ancestor = 200,
    ArrayCheckBox = 210,
    ArraySize = 220,
    EditType = 230,
    FileMenu = 250,
    New = 260,
    Open = 270,
    Save = 280,
    SaveAs = 290,
    Exit = 300,
    EditMenu = 310,
    Copy = 320,
    GenerateCode = 330,
    HelpMenu = 340,
    Contents = 350,
    SearchForHelpOn = 360,
    About = 370,
    OpeningComponentFile = 380,
    SavingComponentFile = 390,
    DeleteThisProperty = 430,
    SaveCodeAs = 440,
    SavingCode = 441,
    Import = 460,
    Options = 470,
    SaveLazarusPackageAs = 480,
    ChecksBeforeWriting = 490,
    AboutBox = 2000,
    NewTypeDialog = 3000,
    KindOfType = 3010,
    SetMembers = 3020,
    EnumeratedValues = 3030,
    RecordFields = 3040,
    SomethingElse = 3060,
    TypeName = 3070,
    UnitOfComponent = 3080,
    Holding = 3090,
    PaletteIconDialog = 4200,
    PublishInherited = 4300,
    UpdatingEditedUnit = 4400,
    Check = 4500,
};

// Every topic above, in the order of their numbers.
inline constexpr Topic kTopics[] = {
    MainWindow, SetFunctionCheckBox, GetFunctionCheckBox, ComponentName, PropertyList, TypeList, DefaultValue,
    OutputCode, NewProperty, DeleteThisType, NewType, GetFunctionField, SetFunctionField, PalettePage, Author,
    Email, IncludeIfCode, IncludeCaseCode, Copyright, Ancestor, ArrayCheckBox, ArraySize, EditType, FileMenu, New,
    Open, Save, SaveAs, Exit, EditMenu, Copy, GenerateCode, HelpMenu, Contents, SearchForHelpOn, About,
    OpeningComponentFile, SavingComponentFile, DeleteThisProperty, SaveCodeAs, SavingCode, Import, Options,
    SaveLazarusPackageAs, ChecksBeforeWriting, AboutBox, NewTypeDialog, KindOfType, SetMembers, EnumeratedValues,
    RecordFields, SomethingElse, TypeName, UnitOfComponent, Holding, PaletteIconDialog,
    PublishInherited,
    UpdatingEditedUnit,
    Check,
};

}  // namespace help

// The help context of a widget, menu or menu item (stored as its "helpContext" property; 0 when
// unset).
void SetHelpContext(QObject* object, int context);
int HelpContextOf(const QObject* object);
// The F1 rule: the focused control's number, or that of its first container that has one, up to
// `form`; the form's own number last.
int HelpContextFor(const QWidget* focused, const QWidget* form);

// Asks the help system, when there is one, for the topic `context` of the program's help file.
void ShowHelpTopic(HelpSystem* help, int context);

// F1 on a form: on the form or any widget inside it (taken before the widget sees the key), and in
// the dropped-down list of any of its combo boxes (the open list is a window of its own). Call it
// once the form's controls exist. `contextOf` gives the topic for the widget F1 was pressed on (the
// one with the keyboard focus, or the combo box); `show` asks for it.
void InstallHelpKey(QWidget* form, std::function<int(const QWidget* pressedOn)> contextOf,
                    std::function<void(int context)> show);

}  // namespace wfold
