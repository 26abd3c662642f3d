// The Options menu: the toolchain the generated unit is for (a radio group over the generator's
// target table), and the File menu's Save Lazarus Package As command.
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "generator/package.h"
#include "persistence/file_io.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

#include <QComboBox>
#include <QSignalBlocker>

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
    const bool libraryChanges = AncestorComboBox->count() == 0 || RowOf(target_).Library != RowOf(target).Library;
    target_ = target;
    TargetMenuItem(target)->setChecked(true);
    if (libraryChanges) {
        // The Ancestor box offers the new target's classes; the text typed or picked stays.
        const QString text = AncestorComboBox->currentText();
        const QSignalBlocker block(AncestorComboBox);
        AncestorComboBox->clear();
        AncestorComboBox->addItems(AncestorNames(target));
        AncestorComboBox->setEditText(text);
    }
    SaveLazarusPackageAsMenuItem->setEnabled(RowOf(target).WritesPackage);
}

// Writes the two packages beside the unit that Save Code As last wrote (and its registration unit):
// the dialog proposes the unit's folder and a runtime package name made from the unit's name; the
// design-time package takes that name with "_dsgn" after it.
void TWfoldForm::SaveLazarusPackageAsMenuItemClick() {
    if (!RowOf(target_).WritesPackage) return;
    if (!LazarusUnitSaved()) return;
    const QFileInfo unitFile(savedUnitFile_);
    const UnitHeader header = HeaderFields();
    const std::string unitName = UnitNameOf(header.ComponentName);
    SaveLazarusPackageDialog.FileName =
        unitFile.absoluteDir().filePath(FromAnsi(PackageNameFor(unitName)) + QStringLiteral(".lpk"));
    if (!platform_.dialogs->RunFileDialog(this, SaveLazarusPackageDialog)) return;

    const QFileInfo lpk(SaveLazarusPackageDialog.FileName);
    if (lpk.absoluteDir().canonicalPath() != unitFile.absoluteDir().canonicalPath()) {
        ShowMessage(QStringLiteral("Save the package in the folder of its unit: ") + unitFile.absolutePath());
        return;
    }
    const std::string packageName = lpk.completeBaseName().toStdString();
    if (const std::string problem = PackageNameProblem(packageName, unitName); !problem.empty()) {
        ShowMessage(FromAnsi(problem));
        return;
    }
    const PackageFiles files =
        PackageFilesFor(RowOf(target_), header, packageName, ToAnsi(unitFile.fileName()), unitName);
    // The runtime package the user named, and the design-time package beside it, put in place together.
    const std::string lpkPath = QFile::encodeName(lpk.absoluteFilePath()).toStdString();
    const std::string designPath =
        QFile::encodeName(lpk.absoluteDir().filePath(FromAnsi(files.DesignPackageName) + QStringLiteral(".lpk")))
            .toStdString();
    const std::string unitPath = QFile::encodeName(unitFile.absoluteFilePath()).toStdString();
    if (SameTargetFile(lpkPath, unitPath) || SameTargetFile(designPath, unitPath)) {
        ShowMessage(lpk.absoluteFilePath() + QStringLiteral(" is the unit's file: nothing is saved."));
        return;
    }
    AtomicFileWriter runtime(lpkPath), design(designPath);
    runtime.Write(GeneratePackage(header, files));
    design.Write(GenerateDesignPackage(header, files));
    CommitTogether({&runtime, &design});
}

}  // namespace wfold
