// The Options menu: the toolchain the generated unit is for (a radio group over the generator's
// target table), and the File menu's Save Lazarus Package As command.
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "generator/package.h"
#include "output/output_plan.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold {

void TWfoldForm::CreateOptionsMenu() {
    OptionsMenu = new QMenu(QStringLiteral("&Options"), MainMenu1);
    OptionsMenu->setObjectName(QStringLiteral("OptionsMenu"));
    MainMenu1->insertMenu(HelpMenu->menuAction(), OptionsMenu);
    SetHelpContext(OptionsMenu, help::Options);
    SetHelpContext(OptionsMenu->menuAction(), help::Options);
    OptionsMenu->installEventFilter(this);  // F1 on a highlighted item

    // One item per row of the target table, in its order; an item's data is its target.
    TargetMenuGroup = new QActionGroup(OptionsMenu);
    TargetMenuGroup->setExclusive(true);
    for (const TargetRow& row : Targets()) {
        QAction* item = OptionsMenu->addAction(QString::fromLatin1(row.MenuText.data(), qsizetype(row.MenuText.size())));
        item->setObjectName(QString::fromLatin1(row.MenuItemName.data(), qsizetype(row.MenuItemName.size())));
        item->setCheckable(true);
        item->setData(static_cast<int>(row.Id));
        TargetMenuGroup->addAction(item);
        SetHelpContext(item, help::Options);
        const Target id = row.Id;
        connect(item, &QAction::triggered, this, [this, id] { RunCommand([&] { SetTarget(id); }); });
    }

    SaveLazarusPackageAsMenuItem = new QAction(QStringLiteral("Save &Lazarus Package As ..."), FileMenu);
    SaveLazarusPackageAsMenuItem->setObjectName(QStringLiteral("SaveLazarusPackageAsMenuItem"));
    SetHelpContext(SaveLazarusPackageAsMenuItem, help::SaveLazarusPackageAs);
    FileMenu->insertAction(N1, SaveLazarusPackageAsMenuItem);
    connect(SaveLazarusPackageAsMenuItem, &QAction::triggered, this,
            [this] { RunCommand([&] { SaveLazarusPackageAsMenuItemClick(); }); });

    SaveLazarusPackageDialog.DialogKind = FileDialogState::Save;
    SaveLazarusPackageDialog.Title = QStringLiteral("Save Lazarus Package As");
    SaveLazarusPackageDialog.Filters = {{QStringLiteral("Lazarus Package"), QStringLiteral("*.lpk")}};
    SaveLazarusPackageDialog.DefaultExt = QStringLiteral("lpk");
    SaveLazarusPackageDialog.FileMustExist = false;
    SaveLazarusPackageDialog.PathMustExist = true;
    SaveLazarusPackageDialog.OverwritePrompt = true;
    SaveLazarusPackageDialog.HideReadOnly = true;
    SaveLazarusPackageDialog.HelpContext = help::SaveLazarusPackageAs;

    SetTarget(DefaultTarget());
}

QAction* TWfoldForm::TargetMenuItem(Target target) const {
    for (QAction* item : TargetMenuGroup->actions())
        if (item->data().toInt() == static_cast<int>(target)) return item;
    return nullptr;
}

void TWfoldForm::SetTarget(Target target) {
    target_ = target;
    TargetMenuItem(target)->setChecked(true);
    SaveLazarusPackageAsMenuItem->setEnabled(RowOf(target).WritesPackage);
}

// Writes the two packages of the unit that Save Code As last wrote: the dialog proposes the unit's
// folder and a runtime package name made from the unit's name; the output plan puts the design-time
// package, that name with "_dsgn" after it, beside the registration unit.
void TWfoldForm::SaveLazarusPackageAsMenuItemClick() {
    if (!RowOf(target_).WritesPackage) return;
    if (!LazarusUnitSaved()) return;
    const QFileInfo unitFile(savedUnitFile_);
    const UnitHeader header = HeaderFields();
    const std::string unitName = UnitNameOf(header.ComponentName);
    // The folder of the unit's file once its links are followed: where the plan wants the package.
    const QString real = unitFile.canonicalFilePath();
    const QDir folder = real.isEmpty() ? unitFile.absoluteDir() : QFileInfo(real).absoluteDir();
    SaveLazarusPackageDialog.FileName = folder.filePath(FromAnsi(PackageNameFor(unitName)) + QStringLiteral(".lpk"));
    if (!platform_.dialogs->RunFileDialog(this, SaveLazarusPackageDialog)) return;

    // The unit and the files beside it are written already: the plan writes the two packages for it.
    OutputRequest request = OutputRequestOfWindow();
    request.UnitPath = QFile::encodeName(unitFile.absoluteFilePath()).toStdString();
    request.WriteUnitFiles = false;
    request.PackagePath =
        QFile::encodeName(QFileInfo(SaveLazarusPackageDialog.FileName).absoluteFilePath()).toStdString();
    ShowOutputRefusal(WriteOutputs(request));
}

}  // namespace wfold
