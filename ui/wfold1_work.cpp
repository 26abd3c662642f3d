// The user's work: whether the description and the code memo changed since they were last opened
// or saved, the questions asked before work is dropped, keeping a memo that was not edited by hand
// in step with the description, the note shown when an edited memo falls behind, and the status
// line.
//
// The modified state is not a flag that every handler must remember to set: it is a comparison of
// the description's text (as the component file would hold it, plus the panel's edits that are not
// stored yet) with the text it had when it was last opened or saved. An edit that is undone by hand
// leaves the window unmodified again.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextDocument>

#include "persistence/component_file.h"
#include "ui/platform/geometry.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold {

namespace {

const QString kSave = QStringLiteral("Save");
const QString kDiscard = QStringLiteral("Discard");
const QString kCancel = QStringLiteral("Cancel");

void AppendField(std::string& key, const std::string& field) {
    key += field;
    key += '\x1f';
}

QString TargetTitle(Target target) {
    return QString::fromUtf8(RowOf(target).Title.data(), static_cast<qsizetype>(RowOf(target).Title.size()));
}

}  // namespace

void TWfoldForm::CreateWorkTracking() {
    // Typing and clicking that change the description outside a command; a command updates the
    // state once it is over (RunCommand).
    const auto update = [this] {
        if (commandDepth_ == 0) UpdateWorkState();
    };
    for (QLineEdit* field : centralWidget()->findChildren<QLineEdit*>())
        connect(field, &QLineEdit::textChanged, this, update);
    for (QCheckBox* box : centralWidget()->findChildren<QCheckBox*>())
        connect(box, &QCheckBox::stateChanged, this, update);
    // A header field that the user leaves brings an unedited memo up to date.
    for (QLineEdit* field : {ComponentNameEdit, PaletteEdit, AuthorEdit, EmailEdit, CopyrightEdit})
        connect(field, &QLineEdit::editingFinished, this, [this] {
            if (commandDepth_ == 0) RunCommand([this] { RefreshCode(); });
        });
    connect(AncestorComboBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (commandDepth_ == 0) RunCommand([this] { RefreshCode(); });
    });
    connect(CodeMemo->document(), &QTextDocument::modificationChanged, this, [this](bool changed) {
        if (settingCode_ || !changed) return;
        codeEditedByHand_ = true;
        if (commandDepth_ == 0) UpdateWorkState();
    });
}

TProperty TWfoldForm::PanelProperty() const {
    TProperty shown;
    if (Description.CurrentProperty) shown = *Description.CurrentProperty;
    shown.Name = ToAnsi(PropertyComboBox->currentText());
    if (TypeComboBox->currentIndex() >= 0) shown.PropType = ToAnsi(TypeComboBox->currentText());
    shown.DefaultValue = ToAnsi(DefaultEdit->text());
    shown.GetFunction = ToAnsi(GetFunctionEdit->text());
    shown.SetFunction = ToAnsi(SetFunctionEdit->text());
    shown.ArraySize = ToAnsi(ArraySizeEdit->text());
    shown.IncludeIF = IncludeIFCheckBox->checkState() == Qt::Checked;
    shown.IncludeCASE = IncludeCASECheckBox->checkState() == Qt::Checked;
    shown.IsArray = ArrayCheckBox->checkState() == Qt::Checked;
    return shown;
}

std::string TWfoldForm::DescriptionKey() const {
    const UnitHeader fields = HeaderFields();
    std::string key =
        WriteComponentText({fields.ComponentName, fields.AncestorName, fields.PalettePage}, Description);
    // The panel's edits count once they differ from the record they will be stored into; showing
    // another property is no change.
    if (const TProperty* current = Description.CurrentProperty) {
        const TProperty shown = PanelProperty();
        if (!(shown == *current)) {
            key += '\x1e';
            AppendField(key, std::to_string(Description.PropertyList.IndexOf(current)));
            for (const std::string* f : {&shown.Name, &shown.PropType, &shown.DefaultValue, &shown.GetFunction,
                                         &shown.SetFunction, &shown.ArraySize})
                AppendField(key, *f);
            key += shown.IncludeIF ? '1' : '0';
            key += shown.IncludeCASE ? '1' : '0';
            key += shown.IsArray ? '1' : '0';
        }
    }
    return key;
}

std::string TWfoldForm::UnitKey() const {
    const UnitHeader fields = HeaderFields();
    std::string key = WriteComponentText({fields.ComponentName, fields.AncestorName, fields.PalettePage}, Description);
    key += '\x1e';
    for (const std::string* f : {&fields.AuthorText, &fields.EmailText, &fields.CopyrightText}) AppendField(key, *f);
    key += RowOf(target_).Key;
    return key;
}

bool TWfoldForm::DescriptionModified() const {
    return tracking_ && DescriptionKey() != savedKey_;
}

bool TWfoldForm::CodeUnsaved() const {
    return codeEditedByHand_ && CodeMemo->document()->isModified() && !CodeMemo->document()->isEmpty();
}

bool TWfoldForm::CodeStale() const {
    // A memo the user wrote himself, with no Generate Code before, is his own text: nothing to compare.
    return codeEditedByHand_ && codeGenerated_ && !CodeMemo->document()->isEmpty() && UnitKey() != generatedKey_;
}

void TWfoldForm::MarkDescriptionSaved() {
    savedKey_ = DescriptionKey();
    UpdateWorkState();
}

void TWfoldForm::MarkCodeSaved() {
    savedUnitTarget_ = codeGenerated_ ? codeTarget_ : target_;
    CodeMemo->document()->setModified(false);
}

void TWfoldForm::UpdateWorkState() {
    UpdatePublishButton();
    if (!tracking_) return;
    const bool modified = DescriptionModified();
    setWindowModified(modified);
    SaveMenuItem->setEnabled(saveEnabled_ || modified);
    SaveAsMenuItem->setEnabled(saveEnabled_ || modified);
    CodeNote->setVisible(CodeStale());
    TargetStatus->setText(QStringLiteral("Target: ") + TargetTitle(target_));
    IconStatus->setText(HasPaletteIcon() ? QStringLiteral("Palette icon: set")
                                         : QStringLiteral("Palette icon: none"));
}

void TWfoldForm::RefreshCode() {
    if (codeGenerated_ && !codeEditedByHand_ && UnitKey() != generatedKey_) {
        // The reader keeps his place in the unit.
        const int scrolled = CodeMemo->verticalScrollBar()->value();
        GenerateUnit();
        CodeMemo->verticalScrollBar()->setValue(scrolled);
    }
    UpdateWorkState();
}

bool TWfoldForm::MayDropWork() {
    if (!tracking_) return true;
    if (DescriptionModified()) {
        const QString name = SaveDialog.FileName.isEmpty() ? ComponentNameEdit->text()
                                                           : QFileInfo(SaveDialog.FileName).fileName();
        switch (platform_.dialogs->Choose(this, QStringLiteral("Save changes to %1?").arg(name),
                                          {kSave, kDiscard, kCancel})) {
            case 0:
                SaveMenuItemClick();  // a cancelled dialog leaves the description modified
                if (DescriptionModified()) return false;
                break;
            case 1:
                break;
            default:
                return false;
        }
    }
    if (CodeUnsaved()) {
        const QString name = SaveCodeAsDialog.FileName.isEmpty() ? QStringLiteral("the code")
                                                                 : QFileInfo(SaveCodeAsDialog.FileName).fileName();
        switch (platform_.dialogs->Choose(this, QStringLiteral("Save changes to %1?").arg(name),
                                          {kSave, kDiscard, kCancel})) {
            case 0: {
                // The code as the user edited it, whatever the description says now.
                savingForExit_ = true;
                struct Reset {
                    bool& flag;
                    ~Reset() { flag = false; }
                } reset{savingForExit_};
                SaveCodeAsMenuItemClick();
                if (CodeUnsaved()) return false;
                break;
            }
            case 1:
                break;
            default:
                return false;
        }
    }
    return true;
}

bool TWfoldForm::CodeReadyToSave() {
    RefreshCode();
    if (savingForExit_ || !CodeStale()) return true;
    switch (platform_.dialogs->Choose(
        this,
        QStringLiteral("The code was edited by hand and is older than the description. "
                       "Generate it again before saving? (Your edits to the code are then lost.)"),
        {QStringLiteral("Generate"), QStringLiteral("Save As It Is"), kCancel})) {
        case 0:
            StoreProperty(Description.CurrentProperty);
            GenerateUnit();
            return true;
        case 1:
            return true;
        default:
            return false;
    }
}

bool TWfoldForm::LazarusUnitSaved() {
    // The package is the current target's: its unit must be of that target too.
    if (!savedUnitFile_.isEmpty() && QFileInfo::exists(savedUnitFile_) && savedUnitTarget_ == target_) return true;
    const QString why = savedUnitFile_.isEmpty() || !QFileInfo::exists(savedUnitFile_)
                            ? QStringLiteral("The package lists its unit by its file, and no unit is saved yet.")
                            : QStringLiteral("The unit %1 was saved for %2: a Lazarus package cannot use it.")
                                  .arg(QFileInfo(savedUnitFile_).fileName(), TargetTitle(savedUnitTarget_));
    if (platform_.dialogs->Choose(this, why + QStringLiteral(" Save the Lazarus unit first?"),
                                  {QStringLiteral("Save Unit"), kCancel}) != 0)
        return false;
    if (CodeMemo->document()->isEmpty() || !codeEditedByHand_) {
        StoreProperty(Description.CurrentProperty);
        GenerateUnit();
    }
    SaveCodeAsMenuItemClick();
    return !savedUnitFile_.isEmpty() && QFileInfo::exists(savedUnitFile_) && savedUnitTarget_ == target_;
}

void TWfoldForm::LayOutMemo() {
    const QSize grown = centralWidget()->size() - clientStart_;
    CodeMemo->setGeometry(memoStart_.adjusted(0, 0, std::max(0, grown.width()), std::max(0, grown.height())));
}

}  // namespace wfold
