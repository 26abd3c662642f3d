// The File menu: Open, Import, Save, Save As, Save Code As, and the three operations on component
// files that they use. The format itself lives in persistence/component_file.h; this file moves its
// results into the window: header fields, selector entries, messages, caption, dialog file names.
//
// Every save goes through WriteFileAtomic, so a failed save leaves the previous file as it was. A
// write failure of a component file is not caught here: it reaches RunCommand, which shows its
// text. Save Code As hands its files to the output plan and shows what it gives back; a unit that
// exists is updated or replaced as the user answers (ui/update_dlg.h).
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <filesystem>

#include "icons/palette_icon.h"
#include "output/output_plan.h"
#include "persistence/component_file.h"
#include "persistence/file_io.h"
#include "ui/platform/text.h"
#include "ui/update_dlg.h"
#include "ui/wfold1.h"

namespace wfold {
namespace {

const QString kAnyComponentFile = QStringLiteral("*.cpt");
const QString kCaptionPrefix = QStringLiteral("Wfold - ");

// The fixed parts of the three dialogs; their titles and file names are set by the commands.
void ConfigureOpenDialog(FileDialogState& d) {
    d.DialogKind = FileDialogState::Open;
    d.Filters = {{QStringLiteral("Component Files"), QStringLiteral("*.cpt")},
                 {QStringLiteral("All Files"), QStringLiteral("*.*")}};
    d.DefaultExt = QStringLiteral("cpt");
    d.FileMustExist = true;
    d.PathMustExist = true;
    d.OverwritePrompt = false;
    d.HideReadOnly = true;
    d.HelpContext = help::OpeningComponentFile;
}

void ConfigureSaveDialog(FileDialogState& d) {
    d.DialogKind = FileDialogState::Save;
    d.Filters = {{QStringLiteral("Component File"), QStringLiteral("*.cpt")},
                 {QStringLiteral("Text File"), QStringLiteral("*.txt")}};
    d.DefaultExt = QStringLiteral("cpt");
    d.FileMustExist = false;
    d.PathMustExist = true;
    d.OverwritePrompt = true;
    d.HideReadOnly = true;
    d.HelpContext = help::SavingComponentFile;
}

void ConfigureSaveCodeAsDialog(FileDialogState& d) {
    d.DialogKind = FileDialogState::Save;
    d.Title = QStringLiteral("Save Pascal Code As");
    d.Filters = {{QStringLiteral("Pascal File"), QStringLiteral("*.pas")},
                 {QStringLiteral("Text File"), QStringLiteral("*.txt")}};
    d.DefaultExt = QStringLiteral("pas");
    d.FileMustExist = false;
    d.PathMustExist = true;
    // A unit that exists is asked about once the dialog closes: Update, Replace or Cancel.
    d.OverwritePrompt = false;
    d.HideReadOnly = true;
    d.HelpContext = help::SavingCode;
}

// The unit's file name for a component file: its last three characters become "pas".
QString CodeFileName(const QString& componentFile) {
    if (componentFile.size() <= 3) return QStringLiteral("pas");
    return componentFile.left(componentFile.size() - 3) + QStringLiteral("pas");
}

// `name` in the folder of `path` (just `name` when the path names no folder).
QString InFolderOf(const QString& path, const QString& name) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

// A read that took nothing from the file: refused at its first line, not readable at all, or
// ending right after its first line.
bool NothingTaken(const ReadResult& r) {
    return r.Status == ReadStatus::NotMine || (r.Status == ReadStatus::Failed && r.HeaderFieldsRead == 0 &&
                                               r.TypesAppended == 0 && r.PropertiesAppended == 0);
}

// A path as the file system spells it (not the code page of the texts inside the files).
std::string FileSystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The names of the last `count` records of a list, ready for one addItems call.
template <class Record>
QStringList LastNames(const RecordList<Record>& list, std::size_t count) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = list.Count() - count; i < list.Count(); ++i)
        names.append(FromAnsi(list.At(i)->Name));
    return names;
}

// Appends entries to a selector and selects the last one. Programmatic selection runs no handler:
// the window's handlers listen to the user's picks only.
void AppendAndSelectLast(QComboBox* box, const QStringList& names) {
    if (names.isEmpty()) return;
    box->addItems(names);
    box->setCurrentIndex(box->count() - 1);
}

}  // namespace

// --- the three operations on component files ---

void TWfoldForm::SaveComponentFile(const QString& fileName) {
    StoreProperty(Description.CurrentProperty);
    const UnitHeader fields = HeaderFields();
    const ComponentFileHeader header{fields.ComponentName, fields.AncestorName, fields.PalettePage};
    // The icon's paths are written relative to the folder of the file being written.
    const std::string path = FileSystemPath(fileName);
    const std::string folder = std::filesystem::absolute(path).parent_path().string();
    WriteFileAtomic(path, WriteComponentText(header, Description, folder));
    MarkDescriptionSaved();
}

namespace {
// What both readers leave in the window: the selector entries of the appended records, the panel,
// and the message.
bool ApplyReadResult(TWfoldForm& w, const ReadResult& r) {
    if (r.Status == ReadStatus::NotMine) {
        w.ShowMessage(FromAnsi(r.Message));
        return false;
    }
    AppendAndSelectLast(w.TypeComboBox, LastNames(w.Description.NewTypeList, r.TypesAppended));
    AppendAndSelectLast(w.PropertyComboBox, LastNames(w.Description.PropertyList, r.PropertiesAppended));
    if (r.Ok()) {
        w.DisplayProperty(w.Description.CurrentProperty);
        return true;
    }
    // Failed part-way: the records read so far stay. When a property was appended it is current
    // and selected, so the panel shows it; otherwise a later StoreProperty would copy the previous
    // property's values into it.
    if (r.PropertiesAppended > 0) w.DisplayProperty(w.Description.CurrentProperty);
    w.ShowMessage(FromAnsi(r.Message));
    return false;
}
}  // namespace

bool TWfoldForm::ImportComponentFile(const QString& fileName) {
    return ApplyReadResult(*this, wfold::ImportComponentFile(FileSystemPath(fileName), Description));
}

// --- the five commands ---

void TWfoldForm::OpenMenuItemClick() {
    if (!MayDropWork()) return;
    const QString nameBefore = OpenDialog.FileName;
    ConfigureOpenDialog(OpenDialog);
    OpenDialog.FileName = kAnyComponentFile;
    OpenDialog.Title = QStringLiteral("Open Component File");
    if (!platform_.dialogs->RunFileDialog(this, OpenDialog)) return;
    const QString chosen = OpenDialog.FileName;
    OpenDialog.FileName = nameBefore;  // what a refused file leaves it
    OpenComponentFile(chosen);
}

void TWfoldForm::OpenComponentFile(const QString& f) {
    const QString nameBefore = OpenDialog.FileName;
    OpenDialog.FileName = f;  // as the open dialog leaves it once the user has chosen f

    // The file is read aside first. One that gives nothing (see NothingTaken) leaves the window
    // as it was: the work, the panel, the caption, the file names and the menu items.
    TDescription loaded;
    const ReadResult r = wfold::LoadComponentFile(FileSystemPath(f), loaded);
    if (NothingTaken(r)) {
        OpenDialog.FileName = nameBefore;
        ShowMessage(FromAnsi(r.Message));
        return;
    }

    SaveDialog.FileName = f;
    SaveCodeAsDialog.FileName = CodeFileName(f);
    setWindowTitle(kCaptionPrefix + f);
    EnableSaveAndCopy(true);
    EnablePropertyControls(false);
    Description = std::move(loaded);  // the discarded description's records go with it
    PropertyComboBox->clear();
    // The type box goes back to the built-in names: the discarded types' names would otherwise stay
    // in it and the loaded ones would be listed behind them a second time. A built-in selection
    // stays selected.
    {
        const int builtIns = static_cast<int>(BuiltInTypes().size());
        const int selected = TypeComboBox->currentIndex();
        if (TypeComboBox->count() > builtIns) {
            QStringList names;
            for (const auto& n : BuiltInTypes()) names.append(FromAnsi(n));
            TypeComboBox->clear();
            TypeComboBox->addItems(names);
            TypeComboBox->setCurrentIndex(selected < builtIns ? selected : -1);
        }
    }
    // The header texts as far as the file supplied them, also when it failed later.
    if (r.HeaderFieldsRead >= 1) ComponentNameEdit->setText(FromAnsi(r.Header.ComponentName));
    if (r.HeaderFieldsRead >= 2) AncestorComboBox->setCurrentText(FromAnsi(r.Header.AncestorName));
    if (r.HeaderFieldsRead >= 3) PaletteEdit->setText(FromAnsi(r.Header.PalettePage));
    // A file that failed part-way holds more than the window now does: Save must not quietly put
    // the rest over it.
    saveAsksForName_ = !r.Ok();
    if (ApplyReadResult(*this, r)) {
        EnablePropertyControls(true);
        // An icon file that is not there is named, and the rest of the load stands; its path stays
        // in the description, so a later save keeps it.
        for (const std::string& missing : MissingIconFiles(Description.Icon))
            ShowMessage(QFile::decodeName(QByteArray::fromStdString(MissingIconMessage(missing))));
    }
    MarkDescriptionSaved();
}

void TWfoldForm::ImportMenuItemClick() {
    StoreProperty(Description.CurrentProperty);
    ConfigureOpenDialog(OpenDialog);
    OpenDialog.FileName = kAnyComponentFile;
    OpenDialog.Title = QStringLiteral("Import Types and Properties");
    if (!platform_.dialogs->RunFileDialog(this, OpenDialog)) return;
    ImportComponentFile(OpenDialog.FileName);
}

void TWfoldForm::SaveMenuItemClick() {
    if (SaveDialog.FileName.isEmpty() || saveAsksForName_) {
        SaveAsMenuItemClick();
        return;
    }
    SaveComponentFile(SaveDialog.FileName);
}

void TWfoldForm::SaveAsMenuItemClick() {
    ConfigureSaveDialog(SaveDialog);
    SaveDialog.Title = QStringLiteral("Save Component As");
    if (!platform_.dialogs->RunFileDialog(this, SaveDialog)) return;
    const QString f = SaveDialog.FileName;
    setWindowTitle(kCaptionPrefix + f);
    SaveComponentFile(f);
    saveAsksForName_ = false;
    OpenDialog.FileName = f;
    SaveCodeAsDialog.FileName = CodeFileName(f);
}

void TWfoldForm::SaveCodeAsMenuItemClick() {
    if (CodeMemo->document()->isEmpty()) return;
    if (!CodeReadyToSave()) return;
    ConfigureSaveCodeAsDialog(SaveCodeAsDialog);
    // The compilers want the file named after the unit: the dialog offers that name, in the
    // folder of the name it held.
    const QString unit = FromAnsi(UnitNameInCode(ToAnsi(CodeMemoText())));
    if (!unit.isEmpty())
        SaveCodeAsDialog.FileName = InFolderOf(SaveCodeAsDialog.FileName, unit + QStringLiteral(".pas"));
    if (!platform_.dialogs->RunFileDialog(this, SaveCodeAsDialog)) return;

    // The unit as the memo holds it, and beside it what the output plan adds (the palette icon's
    // file and the registration unit, from the description at this moment): all or nothing.
    OutputRequest request = OutputRequestOfWindow();
    request.UnitText = ToAnsi(CodeMemoText());
    request.UnitPath = FileSystemPath(SaveCodeAsDialog.FileName);
    // A unit that exists is updated (keeping the user's lines) or replaced, as the user answers.
    const std::optional<OutputResult> written = WriteOverExisting(platform_, this, request);
    if (!written || !ShowOutputRefusal(*written)) return;
    const OutputResult& result = *written;
    savedUnitFile_ = SaveCodeAsDialog.FileName;
    MarkCodeSaved();
    // Written as asked, but the compilers look for the unit in a file of its name (the file's name
    // as the window shows file names).
    if (!result.MisnamedUnitName.empty()) {
        const QString stem = QFile::decodeName(QByteArray::fromStdString(result.MisnamedFileStem));
        ShowMessage(FromAnsi(UnitFileNameWarning(ToAnsi(stem), result.MisnamedUnitName)));
    }
}

OutputRequest TWfoldForm::OutputRequestOfWindow() const {
    OutputRequest request;
    request.TargetId = target_;
    request.Header = HeaderFields();
    request.Description = &Description;
    if (HasPaletteIcon())
        for (std::size_t i = 0; i < request.IconPaths.size(); ++i)
            request.IconPaths[i] = *Description.Icon.ForSize(TIconPaths::Sizes[i]);
    request.MakeIconFile = PaletteIconFileFromPaths;
    return request;
}

bool TWfoldForm::ShowOutputRefusal(const OutputResult& result) {
    const auto path = [](const std::string& p) { return QFile::decodeName(QByteArray::fromStdString(p)); };
    switch (result.Refusal) {
        case OutputRefusal::None:
            return true;
        case OutputRefusal::Clash:
            // A package named as the unit it is written for.
            if (result.ClashFirst == OutputRole::Unit &&
                (result.ClashSecond == OutputRole::Package || result.ClashSecond == OutputRole::DesignPackage))
                ShowMessage(path(result.ClashPath) + QStringLiteral(" is the unit's file: nothing is saved."));
            else
                ShowMessage(path(result.ClashPath) + QStringLiteral(" would be written twice. Nothing is saved."));
            return false;
        case OutputRefusal::UnitNameNotIdentifier:
            ShowMessage(FromAnsi(result.Message) + QStringLiteral(": nothing is saved."));
            return false;
        case OutputRefusal::PackageFolder:
            ShowMessage(QStringLiteral("Save the package in the folder of its unit: ") +
                        path(result.UnitFolder.substr(0, result.UnitFolder.size() - 1)));
            return false;
        case OutputRefusal::PackageName:
            ShowMessage(FromAnsi(result.Message));
            return false;
        case OutputRefusal::IconUnreadable:
        case OutputRefusal::WriteFailed:
        case OutputRefusal::Withheld:  // the window asks no last question
            ShowMessage(QString::fromLocal8Bit(result.Message.c_str()));
            return false;
        case OutputRefusal::BaseRefused:
            // Someone else's .wrenfold: the window's Replace writes over what is in it.
            ShowMessage(path(result.RefusedBasePath) + QStringLiteral(" is ") + FromAnsi(result.RefusedBaseWhat) +
                        QStringLiteral(", not a copy Wrenfold kept of the code it wrote: nothing is saved. Remove it") +
                        (result.RefusedBaseWhat == "a folder" ? QStringLiteral(".")
                                                              : QStringLiteral(", or choose Replace to write over it.")));
            return false;
        // Save Code As asks about these itself; any other command that meets one says why it stopped.
        case OutputRefusal::NoBase:
        case OutputRefusal::MergeConflict:
        case OutputRefusal::MergeFailed:
        case OutputRefusal::MergeToolMissing:
            ShowMessage(FromAnsi(result.Message) + QStringLiteral(": nothing is saved."));
            return false;
    }
    return false;
}

}  // namespace wfold
