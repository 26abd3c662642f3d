// The Component menu: Check, which compiles the memo's unit with Free Pascal against the LCL and
// runs the designer's view on it (check/check.h), and shows the report (check_dlg.h).
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "check/check.h"
#include "output/output_plan.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold {

void TWfoldForm::CreateComponentMenu() {
    ComponentMenu = new QMenu(QStringLiteral("&Component"), MainMenu1);
    ComponentMenu->setObjectName(QStringLiteral("ComponentMenu"));
    MainMenu1->insertMenu(HelpMenu->menuAction(), ComponentMenu);
    SetHelpContext(ComponentMenu, help::Check);
    SetHelpContext(ComponentMenu->menuAction(), help::Check);
    ComponentMenu->installEventFilter(this);  // F1 on a highlighted item

    CheckMenuItem = ComponentMenu->addAction(QStringLiteral("&Check"));
    CheckMenuItem->setObjectName(QStringLiteral("CheckMenuItem"));
    // Compile, as the IDEs bind it
    CheckMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    SetHelpContext(CheckMenuItem, help::Check);
    connect(CheckMenuItem, &QAction::triggered, this, [this] { RunCommand([&] { CheckMenuItemClick(); }); });
}

void TWfoldForm::CheckMenuItemClick() {
    const std::string ansi = ToAnsi(CodeMemoText());
    if (ansi.find_first_not_of(" \t\r\n") == std::string::npos) {
        ShowMessage(QStringLiteral("There is no code to check. Generate Code writes the unit into the memo."));
        return;
    }
    const Target target = codeGenerated_ ? codeTarget_ : target_;
    UnitHeader header = HeaderFields();
    header.PaletteIcon = false;  // the icon's file is not written for the check
    CheckInput input;
    input.TargetId = target;
    input.UnitName = UnitNameInCode(ansi);
    if (input.UnitName.empty()) input.UnitName = UnitNameOf(header.ComponentName);
    input.UnitBytes = EncodeForTarget(target, ansi);
    if (!RowOf(target).RegistrationUnits.empty()) {
        input.RegistrationName = RegistrationUnitName(input.UnitName);
        input.RegistrationBytes = EncodeForTarget(target, GenerateRegistrationUnit(header, target));
    }
    // The user's own units beside the component file.
    if (!OpenDialog.FileName.isEmpty() && QFileInfo(OpenDialog.FileName).isAbsolute())
        input.UnitFolder = QFileInfo(OpenDialog.FileName).absolutePath().toStdString();
    if (codeGenerated_ && !codeEditedByHand_ && generatedKey_ == UnitKey()) {
        input.Description = &Description;
        input.ClassName = header.ComponentName;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CheckResult result = RunCheck(input, FindCheckTools({}));
    QApplication::restoreOverrideCursor();
    platform_.dialogs->Report(this, QStringLiteral("Check ") + FromAnsi(input.UnitName) + QStringLiteral(".pas"),
                              QString::fromUtf8(result.Report), help::Check);
}

}  // namespace wfold
