// The File menu: Open, Import, Save, Save As, Save Code As, and the three operations on component
// files that they use. The format itself lives in persistence/component_file.h; this file moves its
// results into the window: header fields, selector entries, messages, caption, dialog file names.
//
// Every save goes through WriteFileAtomic, so a failed save leaves the previous file as it was. A
// write failure is not caught here: it reaches RunCommand, which shows its text.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "generator/checks.h"
#include "generator/generator.h"
#include "icons/palette_icon.h"
#include "persistence/component_file.h"
#include "persistence/file_io.h"
#include "ui/platform/text.h"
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
    d.HelpContext = 380;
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
    d.HelpContext = 390;
}

void ConfigureSaveCodeAsDialog(FileDialogState& d) {
    d.DialogKind = FileDialogState::Save;
    d.Title = QStringLiteral("Save Pascal Code As");
    d.Filters = {{QStringLiteral("Pascal File"), QStringLiteral("*.pas")},
                 {QStringLiteral("Text File"), QStringLiteral("*.txt")}};
    d.DefaultExt = QStringLiteral("pas");
    d.FileMustExist = false;
    d.PathMustExist = true;
    d.OverwritePrompt = true;
    d.HideReadOnly = true;
    d.HelpContext = 441;
}

// The unit's file name for a component file: its last three characters become "pas".
QString CodeFileName(const QString& componentFile) {
    if (componentFile.size() <= 3) return QStringLiteral("pas");
    return componentFile.left(componentFile.size() - 3) + QStringLiteral("pas");
}

// The name of the unit that a code text declares (its first line of the form "unit Name;"), or
// empty when it declares none.
QString UnitNameOf(const QString& code) {
    static const QRegularExpression unitLine(
        QStringLiteral(R"(^\s*unit\s+([A-Za-z_][A-Za-z0-9_.]*)\s*;)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = unitLine.match(code);
    return m.hasMatch() ? m.captured(1) : QString();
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
    const QString unit = UnitNameOf(CodeMemoText());
    if (!unit.isEmpty())
        SaveCodeAsDialog.FileName = InFolderOf(SaveCodeAsDialog.FileName, unit + QStringLiteral(".pas"));
    if (!platform_.dialogs->RunFileDialog(this, SaveCodeAsDialog)) return;

    // The files written, in order: the unit as the memo holds it, then beside it the palette icon's
    // file and the registration unit, both from the description at this moment. They go beside the
    // unit's file once its links are followed. Everything is made before anything is written: an
    // icon that cannot be read writes nothing.
    const TargetRow& row = RowOf(target_);
    const QFileInfo chosen(SaveCodeAsDialog.FileName);
    const std::string unitPath = FileSystemPath(SaveCodeAsDialog.FileName);
    const std::filesystem::path unitTarget(TargetPathOf(unitPath));
    const std::string folder = unitTarget.parent_path().string() + "/";
    const std::string fileStem = unitTarget.stem().string();
    const UnitHeader header = HeaderFields();
    const std::string unitName = ::wfold::UnitNameOf(header.ComponentName);
    // A name made from the unit's name stays in the unit's folder only when it is an identifier.
    const bool namedAfterUnit =
        (HasPaletteIcon() && row.IconFile == IconFileKind::LazarusLrs) || !row.RegistrationUnits.empty();
    if (namedAfterUnit && !IsPlainIdentifier(unitName)) {
        ShowMessage(QStringLiteral("The files beside the unit are named after the unit, and \"") + FromAnsi(unitName) +
                    QStringLiteral("\" is not a Pascal identifier: nothing is saved."));
        return;
    }
    struct OutputFile {
        std::string Path, Bytes;
    };
    std::vector<OutputFile> outputs;
    // The memo's text in the target's encoding, as the generator writes the unit.
    outputs.push_back({unitPath, EncodeForTarget(target_, ToAnsi(CodeMemoText()))});
    if (HasPaletteIcon()) {
        std::array<std::string, 3> paths;
        for (std::size_t i = 0; i < paths.size(); ++i)
            paths[i] = *Description.Icon.ForSize(TIconPaths::Sizes[i]);
        PaletteIconOutput icon = MakePaletteIconFile(row, unitPath, header.ComponentName, paths);
        outputs.push_back({std::move(icon.Path), std::move(icon.Bytes)});
    }
    if (!row.RegistrationUnits.empty())
        outputs.push_back({folder + RegistrationUnitName(unitName) + ".pas",
                           EncodeForTarget(target_, GenerateRegistrationUnit(header, target_, fileStem))});
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (SameTargetFile(outputs[i].Path, outputs[j].Path)) {
                ShowMessage(QFile::decodeName(QByteArray::fromStdString(outputs[j].Path)) +
                            QStringLiteral(" would be written twice. Nothing is saved."));
                return;
            }
    // All the files go in place together, or none does.
    std::vector<std::unique_ptr<AtomicFileWriter>> writers;
    std::vector<AtomicFileWriter*> all;
    for (const OutputFile& file : outputs) {
        writers.push_back(std::make_unique<AtomicFileWriter>(file.Path));
        writers.back()->Write(file.Bytes);
        all.push_back(writers.back().get());
    }
    CommitTogether(all);
    savedUnitFile_ = SaveCodeAsDialog.FileName;
    MarkCodeSaved();
    // Written as asked, but the compilers look for the unit in a file of its name.
    const QString unitInFile = unit.isEmpty() ? FromAnsi(unitName) : unit;
    if (const std::string warning = UnitFileNameWarning(ToAnsi(chosen.completeBaseName()), ToAnsi(unitInFile));
        !warning.empty())
        ShowMessage(FromAnsi(warning));
}

}  // namespace wfold
