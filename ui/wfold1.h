// The main window of Wrenfold.
//
//   app/main.cpp ──> TWfoldForm (this class: header fields, menus, commands; wfold1.cpp)
//                     ├─ wfold1_panel.cpp    property panel: StoreProperty, DisplayProperty, ...
//                     ├─ wfold1_types.cpp    New Type / Edit Type over TNewTypeDlg (newtype.h)
//                     ├─ wfold1_files.cpp    Open, Import, Save, Save As, Save Code As
//                     ├─ wfold1_options.cpp  Options menu (targets), Save Lazarus Package As
//                     ├─ wfold1_work.cpp     the user's work: modified mark, stale code, asking before drops
//                     ├─ wfold1_checks.cpp   the checks shown before Generate Code writes the unit
//                     ├─ wfold1_publish.cpp  Publish Inherited: the ancestor's members and unit (publish_dlg.h)
//                     ├─ wfold1_check.cpp    Component > Check: Free Pascal and the designer's view (check_dlg.h)
//                     ├─ palette_icon_dlg.h, about.h   the Palette Icon dialog, the About box
//                     └─ platform/           dialogs, help (help.h: topic numbers, F1), system info,
//                                            settings key, fields (seams)
//   below: model/ (description) <- generator/ (units, packages, checks) <- persistence/ (.cpt,
//          settings) <- icons/ (palette icon files)
//
// Handlers are named after their control and event; every one that a user can start runs through
// RunCommand, the window's default error handler (an escaping exception is shown as its text).
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QMainWindow>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "model/model.h"
#include "output/output_plan.h"
#include "ui/platform/help.h"
#include "ui/platform/platform.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace wfold {

// A check box whose user click cycles grayed -> checked, checked -> unchecked,
// unchecked -> checked, never back to grayed. Handlers connect to stateChanged.
class TriStateCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

class TWfoldForm : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate runs inside the constructor, before the window is shown.
    explicit TWfoldForm(const Platform& platform, QWidget* parent = nullptr);
    // FormDestroy runs inside the destructor.
    ~TWfoldForm() override;

    // --- the description (owned by the window for the whole run) ---
    TDescription Description;

    // --- header fields ---
    QLabel* Label1 = nullptr;   // "Ancestor:"
    QLabel* Label2 = nullptr;   // "Component Name:"
    QLabel* Label7 = nullptr;   // "Palette Page:"
    QLabel* Label8 = nullptr;   // "Author:"
    QLabel* Label9 = nullptr;   // "Email:"
    QLabel* Label10 = nullptr;  // "Copyright:"
    QLineEdit* ComponentNameEdit = nullptr;
    QComboBox* AncestorComboBox = nullptr;
    QLineEdit* PaletteEdit = nullptr;
    QLineEdit* AuthorEdit = nullptr;
    QLineEdit* EmailEdit = nullptr;
    QLineEdit* CopyrightEdit = nullptr;

    // --- property panel ---
    QLabel* Label3 = nullptr;   // "Property"
    QLabel* Label5 = nullptr;   // "Default Value"
    QLabel* Label4 = nullptr;   // "Type"
    QLabel* Label11 = nullptr;  // "[0..             ] of "
    QPushButton* NewPropertyButton = nullptr;
    QPushButton* DeleteThisPropertyButton = nullptr;
    QComboBox* PropertyComboBox = nullptr;
    QLineEdit* DefaultEdit = nullptr;
    QCheckBox* ArrayCheckBox = nullptr;
    QLineEdit* ArraySizeEdit = nullptr;
    QCheckBox* GetFunctionCheckBox = nullptr;
    QLineEdit* GetFunctionEdit = nullptr;
    QCheckBox* SetFunctionCheckBox = nullptr;
    QLineEdit* SetFunctionEdit = nullptr;
    TriStateCheckBox* IncludeIFCheckBox = nullptr;
    TriStateCheckBox* IncludeCASECheckBox = nullptr;

    // Below Default Value: the Publish Inherited dialog (wfold1_publish.cpp), its caption counting
    // the ancestor's members that the unit publishes again.
    QPushButton* PublishInheritedButton = nullptr;

    // --- type panel ---
    QPushButton* NewTypeButton = nullptr;
    QPushButton* EditTypeButton = nullptr;
    QPushButton* DeleteThisTypeButton = nullptr;
    QComboBox* TypeComboBox = nullptr;

    // --- output ---
    QLabel* Label6 = nullptr;  // "Output Code"
    QPlainTextEdit* CodeMemo = nullptr;
    // Beside "Output Code": shown while the memo, edited by hand, is older than the description.
    QLabel* CodeNote = nullptr;
    // The status line: the target of the generated unit and whether a palette icon is set.
    QLabel* TargetStatus = nullptr;
    QLabel* IconStatus = nullptr;

    // --- menus ---
    QMenuBar* MainMenu1 = nullptr;
    QMenu* FileMenu = nullptr;
    QAction* NewMenuItem = nullptr;
    QAction* OpenMenuItem = nullptr;
    QAction* ImportMenuItem = nullptr;
    QAction* SaveMenuItem = nullptr;
    QAction* SaveAsMenuItem = nullptr;
    QAction* SaveCodeAsMenuItem = nullptr;
    QAction* N1 = nullptr;
    QAction* ExitMenuItem = nullptr;
    QMenu* EditMenu = nullptr;
    QAction* CopyMenuItem = nullptr;
    QAction* N2 = nullptr;
    QAction* GenerateCodeMenuItem = nullptr;
    QAction* PaletteIconMenuItem = nullptr;
    // Options: the toolchain of the generated unit, a radio group (wfold1_options.cpp).
    QMenu* OptionsMenu = nullptr;
    // One checkable item per target of the generator's table, named by its row (Delphi5MenuItem, ...).
    QActionGroup* TargetMenuGroup = nullptr;
    QAction* TargetMenuItem(Target target) const;
    QAction* SaveLazarusPackageAsMenuItem = nullptr;  // in the File menu, after Save Code As
    // Component: Check (wfold1_check.cpp).
    QMenu* ComponentMenu = nullptr;
    QAction* CheckMenuItem = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* ContentsMenuItem = nullptr;
    QAction* SearchforHelpOnMenuItem = nullptr;
    QAction* N3 = nullptr;
    QAction* AboutMenuItem = nullptr;

    // --- the three file dialogs: each keeps its state (title, file name, ...) between uses ---
    FileDialogState OpenDialog;
    FileDialogState SaveDialog;
    FileDialogState SaveCodeAsDialog;
    FileDialogState SaveLazarusPackageDialog;

    // --- start-up and shut-down ---
    void FormCreate();
    void FormDestroy();
    void ReadSettings();
    void WriteSettings();

    // --- commands (wfold1.cpp) ---
    void NewMenuItemClick();
    void ExitMenuItemClick();
    void CopyMenuItemClick();
    void GenerateCodeMenuItemClick();
    // Opens the Palette Icon dialog (palette_icon_dlg.h) on the description's icon. With an icon,
    // the unit brings in its icon file, Save Code As writes that file beside the unit and the
    // component file keeps the icon's paths.
    void PaletteIconMenuItemClick();
    bool HasPaletteIcon() const;
    void ContentsMenuItemClick();
    void SearchforHelpOnMenuItemClick();
    void AboutMenuItemClick();
    // Writes the unit of the current description and header fields into CodeMemo.
    void GenerateUnit();
    // Shows what the checks find in the description (wfold1_checks.cpp), in one box with Help:
    // true when there is nothing to show or the user still wants the unit.
    bool ConfirmChecks();
    static constexpr int kChecksHelpContext = help::ChecksBeforeWriting;

    // --- the code memo's text as the unit's bytes hold it ---
    // The memo keeps one text line per line of the unit; CR LF between lines is the line break.
    // CodeMemoText gives the memo's whole text with CR LF between its lines (a unit fresh from
    // Generate Code thus comes back byte for byte, its final CR LF included); SetCodeMemoText
    // replaces the memo's content with such a text in one step. A lone CR or LF in the text also
    // ends a line of the memo and so comes back as CR LF.
    QString CodeMemoText() const;
    void SetCodeMemoText(const QString& crlfText);
    // The header fields as the generator and the component file writer read them.
    UnitHeader HeaderFields() const;

    // --- the user's work (wfold1_work.cpp) ---
    // The description (header fields that the component file keeps, both lists, the icon, and the
    // panel's edits not yet stored) differs from what was last opened, saved or started with New.
    // The window's modified mark ([*] in the title) shows it.
    bool DescriptionModified() const;
    // The memo was edited by hand since it was last generated, and (CodeUnsaved) those edits were
    // not written by Save Code As.
    bool CodeEditedByHand() const { return codeEditedByHand_; }
    bool CodeUnsaved() const;
    // The memo, edited by hand, is older than the description or the target: CodeNote shows.
    bool CodeStale() const;
    // Before work is dropped (New, Open, Exit): asks "Save changes to ...?" for a modified
    // description, then for code edited by hand and not saved. False when the user cancelled, or
    // the save was cancelled or failed.
    bool MayDropWork();
    // The modified mark, the enabled state of Save and Save As, the code note and the status line.
    void UpdateWorkState();
    // A memo that holds generated code, not edited by hand, is generated again when the
    // description or the target changed since; an edited one is left as it is (CodeNote shows).
    void RefreshCode();
    // What is on disk now: the description as it stands is the unmodified one.
    void MarkDescriptionSaved();
    // Save Code As wrote the memo's text for the current target.
    void MarkCodeSaved();
    // Save Code As asks whether to generate first when the memo, edited by hand, is older than the
    // description. False when the user cancelled.
    bool CodeReadyToSave();
    // Save Lazarus Package As: true when the unit that Save Code As last wrote is a Lazarus unit
    // that still exists; otherwise the package is refused and the user may save the Lazarus unit
    // first (it is then generated when the memo was not edited by hand).
    bool LazarusUnitSaved();
    Target SavedUnitTarget() const { return savedUnitTarget_; }
    // The current property as the panel would store it (name and fields).
    TProperty PanelProperty() const;

    // --- Component > Check (wfold1_check.cpp) ---
    // Compiles the memo's unit with Free Pascal against the LCL and runs the designer's view on it
    // (check/check.h), then shows the report with Copy. A memo that holds the unit generated from
    // the description as it stands is checked against that description (compile errors mapped to
    // its types and properties); one edited by hand is checked as a unit of its own.
    void CheckMenuItemClick();

    // --- file commands (wfold1_files.cpp) ---
    void OpenMenuItemClick();
    // Open once the file is chosen: from the open dialog, or named on the command line.
    void OpenComponentFile(const QString& fileName);
    void ImportMenuItemClick();
    void SaveMenuItemClick();
    void SaveAsMenuItemClick();
    void SaveCodeAsMenuItemClick();

    // --- targets (wfold1_options.cpp) ---
    void SetTarget(Target target);  // ticks its menu item and enables the package command
    void SaveLazarusPackageAsMenuItemClick();
    // The output plan's request for the window's description, target and palette icon; the unit's
    // text and path are the command's.
    OutputRequest OutputRequestOfWindow() const;
    // Shows why the plan wrote nothing; true when it wrote its files.
    bool ShowOutputRefusal(const OutputResult& result);
    void SaveComponentFile(const QString& fileName);
    bool ImportComponentFile(const QString& fileName);

    // --- type definitions (wfold1_types.cpp) ---
    void NewTypeButtonClick();
    void EditTypeButtonClick();
    void DeleteThisTypeButtonClick();

    // --- the ancestor's members and unit (wfold1_publish.cpp) ---
    // Opens the Publish Inherited dialog (publish_dlg.h) on the current ancestor, target and
    // description; OK stores the checked members and the ancestor's unit in the description.
    void PublishInheritedButtonClick();
    // The checks' lines about the ancestor and its publish list, were the description to hold this
    // unit and list.
    QStringList AncestorFindings(const std::string& unit, const std::vector<std::string>& published);

    // --- property panel (wfold1_panel.cpp) ---
    void StoreProperty(TProperty* record);
    void DisplayProperty(TProperty* record);
    void EnablePropertyControls(bool enabled);
    void FormatDefaultEdit(const std::string& typeName);
    void NewPropertyButtonClick();
    void DeleteThisPropertyButtonClick();
    void PropertyComboBoxChange();
    void TypeComboBoxChange();
    void TypeComboBoxExit();
    void DefaultEditExit();
    void GetFunctionCheckBoxClick();
    void SetFunctionCheckBoxClick();
    void GetFunctionEditExit();
    void SetFunctionEditExit();
    void ArrayCheckBoxClick();
    void ArraySizeEditExit();
    // Key handlers: Enter (with any modifiers) runs the matching exit handler; the key goes on.
    void TypeComboBoxKeyDown(int key);
    void DefaultEditKeyDown(int key);
    void GetFunctionEditKeyDown(int key);
    void SetFunctionEditKeyDown(int key);
    void ArraySizeEditKeyDown(int key);

    // The window's default error handler: runs a command and shows the text of an exception that
    // escapes it in the message box; the program goes on.
    void RunCommand(const std::function<void()>& command);

    // Shows a message box captioned with the application's title.
    void ShowMessage(const QString& text);

    // F1 (help.h's rule): HELP_CONTEXT with the highlighted menu item's number while a menu of the
    // window is open or the menu bar is active, else with the number HelpContextFor gives for the
    // control F1 was pressed on.
    void ContextHelp();
    int CurrentHelpContext() const;

    // Names the ancestor list offers for a target: the classes of its library's ancestor table
    // that make a palette component, in alphabetical order.
    static QStringList AncestorNames(Target target);
    // The window-text colour and the colour of a character or string default.
    static QColor WindowTextColor();
    static QColor DefaultStringColor() { return QColor(255, 0, 255); }

    const Platform& platform() const { return platform_; }

    // The client area at start-up, in screen pixels: the smallest the window may become.
    QSize StartClientSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();  // the layout tables
    void CreateMenus();     // MainMenu1
    void CreateOptionsMenu();
    void CreateComponentMenu();
    void ConnectHandlers();  // event rules: stateChanged, activated, FocusOut, Enter
    void EnableSaveAndCopy(bool enabled);
    void CreateWorkTracking();
    void CreatePublishControls();  // wfold1_publish.cpp
    void UpdatePublishButton();  // wfold1_work.cpp: the signals that update the modified state
    // The description as a text for comparisons: the component file's text and the panel's edits.
    std::string DescriptionKey() const;
    // What the generated unit depends on: the stored description, every header field, the target.
    std::string UnitKey() const;
    // The memo grows with the client area; the other controls keep their places.
    void LayOutMemo();
    // The client area's size kept in the settings (120-dpi pixels, "WIDTHxHEIGHT").
    static QSize ParseClientSize(const std::string& text);
    std::string ClientSizeText() const;
    void ApplyStoredSize();
    void SetDefaultEditColor(const QColor& color);
    // The exit handler of a control that has one (the type box and the four panel fields).
    std::function<void()> ExitHandlerOf(const QObject* control);
    std::function<void(int)> KeyDownHandlerOf(const QObject* control);

    Platform platform_;
    bool destroyed_ = false;
    Target target_ = DefaultTarget();
    QString savedUnitFile_;  // the last unit Save Code As wrote, for the package beside it
    int commandDepth_ = 0;   // RunCommand nesting: handlers that a handler sets off run inside it
    // The user's work: the description's text when last opened or saved (none before start-up is
    // over), the unit's inputs when the memo was last generated, and the state of the memo.
    bool tracking_ = false;
    std::string savedKey_;
    std::string generatedKey_;
    bool codeGenerated_ = false;     // the memo holds a generated unit (maybe edited since)
    bool codeEditedByHand_ = false;  // the user typed into the memo since it was last generated
    bool settingCode_ = false;       // the memo's text is being replaced by the program
    bool savingForExit_ = false;     // Save Code As keeps the memo as it is, asking nothing
    bool saveEnabled_ = false;       // Open or Generate Code enabled Save (New disables it)
    Target codeTarget_ = DefaultTarget();       // the target the memo's unit was generated for
    Target savedUnitTarget_ = DefaultTarget();  // the target of the unit in savedUnitFile_
    QRect memoStart_;                           // the memo's rectangle at start-up
    QSize clientStart_;
    QSize storedSize_;  // from the settings, 120-dpi pixels; invalid when none was stored
    // Set by an Open that failed part-way: Save then asks for a name, as Save As does, instead of
    // writing the partial description over the file it came from.
    bool saveAsksForName_ = false;
};

}  // namespace wfold
