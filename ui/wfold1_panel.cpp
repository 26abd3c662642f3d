// The property panel: the middle band of the main window that creates, shows, edits and deletes
// the properties of the description, one at a time (the one CurrentProperty refers to).
//
// Some edits reach the record at once (a type pick, leaving a field, Enter in it); the rest wait
// for StoreProperty. Check box handlers also run when a handler changes a box (stateChanged), so
// DisplayProperty and New Property set off the Get, Set and Array handling as they go.
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <memory>

#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold {

namespace {
bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

Qt::CheckState StateOf(bool checked) {
    return checked ? Qt::Checked : Qt::Unchecked;
}

// Everything StoreProperty copies but the name. A pick in the property box has already moved the
// box to the next entry, so the record that is left keeps its name from here.
void StorePanelFields(const TWfoldForm& w, TProperty* record) {
    // A type that the type box does not list (a file may name one it does not declare) stays the
    // record's type until the user picks one.
    if (w.TypeComboBox->currentIndex() >= 0) record->PropType = ToAnsi(w.TypeComboBox->currentText());
    record->DefaultValue = ToAnsi(w.DefaultEdit->text());
    record->GetFunction = ToAnsi(w.GetFunctionEdit->text());
    record->SetFunction = ToAnsi(w.SetFunctionEdit->text());
    record->ArraySize = ToAnsi(w.ArraySizeEdit->text());
    record->IncludeIF = w.IncludeIFCheckBox->checkState() == Qt::Checked;
    record->IncludeCASE = w.IncludeCASECheckBox->checkState() == Qt::Checked;
    record->IsArray = w.ArrayCheckBox->checkState() == Qt::Checked;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Operations offered to the rest of the editor

void TWfoldForm::StoreProperty(TProperty* record) {
    if (!record) return;
    Description.PropertyList.Rename(record, ToAnsi(PropertyComboBox->currentText()));
    StorePanelFields(*this, record);
}

void TWfoldForm::DisplayProperty(TProperty* record) {
    if (!record) {
        ShowMessage(QStringLiteral("Error: NIL pointer passed to DisplayProperty !"));
        return;
    }
    TypeComboBox->setCurrentIndex(TypeComboBox->findText(FromAnsi(record->PropType), Qt::MatchFixedString));
    FormatDefaultEdit(record->PropType);
    // The CASE box is offered by the shown type, as a type pick offers it.
    IncludeCASECheckBox->setEnabled(IsDefaultableType(record->PropType));

    // The boxes' handlers run as the boxes change; the record's own texts and flags then replace
    // what the handlers put into the fields.
    if (record->GetFunction.empty()) {
        GetFunctionCheckBox->setChecked(false);
        GetFunctionEdit->clear();
    } else {
        GetFunctionCheckBox->setChecked(true);
        GetFunctionEdit->setText(FromAnsi(record->GetFunction));
    }
    if (record->SetFunction.empty()) {
        SetFunctionCheckBox->setChecked(false);
        SetFunctionEdit->clear();
    } else {
        SetFunctionCheckBox->setChecked(true);
        SetFunctionEdit->setText(FromAnsi(record->SetFunction));
    }
    DefaultEdit->setText(FromAnsi(record->DefaultValue));
    IncludeIFCheckBox->setCheckState(StateOf(record->IncludeIF));
    IncludeCASECheckBox->setCheckState(StateOf(record->IncludeCASE));
    if (record->IsArray) {
        ArrayCheckBox->setChecked(true);
        ArraySizeEdit->setText(FromAnsi(record->ArraySize));
    } else {
        ArrayCheckBox->setChecked(false);
        ArraySizeEdit->clear();
    }
}

void TWfoldForm::EnablePropertyControls(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(PropertyComboBox), static_cast<QWidget*>(DefaultEdit),
                       static_cast<QWidget*>(ArrayCheckBox), static_cast<QWidget*>(ArraySizeEdit),
                       static_cast<QWidget*>(SetFunctionCheckBox), static_cast<QWidget*>(GetFunctionCheckBox),
                       static_cast<QWidget*>(SetFunctionEdit), static_cast<QWidget*>(GetFunctionEdit)})
        w->setEnabled(enabled);
}

void TWfoldForm::FormatDefaultEdit(const std::string& typeName) {
    if (IsCharType(typeName) || IsStringType(typeName)) {
        SetDefaultEditColor(DefaultStringColor());
        if (DefaultEdit->text().isEmpty()) DefaultEdit->setText(QStringLiteral("''"));
    } else {
        SetDefaultEditColor(WindowTextColor());
    }
}

void TWfoldForm::SetDefaultEditColor(const QColor& color) {
    QPalette pal = DefaultEdit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) pal.setColor(group, QPalette::Text, color);
    DefaultEdit->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// Buttons and pick lists

void TWfoldForm::NewPropertyButtonClick() {
    StoreProperty(Description.CurrentProperty);
    const std::string name = ToAnsi(platform_.dialogs->Input(
        this, QStringLiteral("New Property"), QStringLiteral("Please enter the new Property")));
    if (name.empty()) return;
    if (Description.PropertyExists(name)) {
        ShowMessage(QStringLiteral("Error: Property ") + FromAnsi(name) +
                    QStringLiteral(" already exists !"));
        return;
    }
    EnablePropertyControls(true);

    // The new property is an Integer: the record, the type box, the default field's colour and
    // the CASE box all say so when the command ends.
    TypeComboBox->setCurrentIndex(1);  // "Integer"
    auto record = std::make_unique<TProperty>();
    record->Name = name;
    record->PropType = ToAnsi(TypeComboBox->currentText());
    Description.CurrentProperty = Description.PropertyList.Append(std::move(record));

    PropertyComboBox->addItem(FromAnsi(name));
    PropertyComboBox->setCurrentIndex(PropertyComboBox->count() - 1);
    ArrayCheckBox->setChecked(false);
    ArraySizeEdit->setEnabled(false);
    ArraySizeEdit->clear();
    GetFunctionCheckBox->setChecked(false);
    SetFunctionCheckBox->setChecked(false);
    DefaultEdit->clear();
    IncludeIFCheckBox->setCheckState(Qt::Unchecked);
    IncludeCASECheckBox->setCheckState(Qt::Unchecked);
    IncludeCASECheckBox->setEnabled(IsDefaultableType(Description.CurrentProperty->PropType));
    FormatDefaultEdit(Description.CurrentProperty->PropType);
}

void TWfoldForm::DeleteThisPropertyButtonClick() {
    const int index = PropertyComboBox->currentIndex();
    if (index < 0) return;
    TProperty* record = Description.PropertyList.At(static_cast<std::size_t>(index));
    Description.CurrentProperty = record;
    const ConfirmAnswer answer = platform_.dialogs->Confirm(
        this, QStringLiteral("Confirm"),
        QStringLiteral("Are you sure you want to delete ") + FromAnsi(record->Name) + QStringLiteral(" ?"),
        HelpContextOf(DeleteThisPropertyButton));
    if (answer != ConfirmAnswer::Yes) return;

    PropertyComboBox->removeItem(index);
    Description.CurrentProperty = nullptr;
    Description.PropertyList.RemoveAt(static_cast<std::size_t>(index));
    if (PropertyComboBox->count() > 0) {
        PropertyComboBox->setCurrentIndex(0);
        PropertyComboBoxChange();
    } else {
        // Nothing is left to edit: the panel keeps what it showed, disabled until New Property.
        PropertyComboBox->setCurrentIndex(-1);
        EnablePropertyControls(false);
    }
}

void TWfoldForm::PropertyComboBoxChange() {
    const int index = PropertyComboBox->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= Description.PropertyList.Count()) return;
    // The panel still shows the property that was current: it goes into that record first, so no
    // unstored tick or text is lost by the pick.
    if (Description.CurrentProperty) StorePanelFields(*this, Description.CurrentProperty);
    Description.CurrentProperty = Description.PropertyList.At(static_cast<std::size_t>(index));
    DisplayProperty(Description.CurrentProperty);
}

void TWfoldForm::TypeComboBoxChange() {
    TProperty* current = Description.CurrentProperty;
    if (!current) return;
    current->PropType = ToAnsi(TypeComboBox->currentText());
    IncludeCASECheckBox->setCheckState(Qt::Unchecked);
    IncludeCASECheckBox->setEnabled(IsDefaultableType(current->PropType));
    DefaultEdit->clear();
    FormatDefaultEdit(current->PropType);
}

void TWfoldForm::TypeComboBoxExit() {
    // With no entry selected the record keeps its type (see StoreProperty).
    if (Description.CurrentProperty && TypeComboBox->currentIndex() >= 0)
        Description.CurrentProperty->PropType = ToAnsi(TypeComboBox->currentText());
}

// ---------------------------------------------------------------------------------------------
// Fields

void TWfoldForm::DefaultEditExit() {
    TProperty* current = Description.CurrentProperty;
    if (!current) return;
    if (IsCharType(current->PropType) || IsStringType(current->PropType)) {
        SetDefaultEditColor(DefaultStringColor());
        const QString text = DefaultEdit->text();
        if (text.isEmpty())
            DefaultEdit->setText(QStringLiteral("''"));
        else if (text.front() != QLatin1Char('\''))
            DefaultEdit->setText(QLatin1Char('\'') + text + QLatin1Char('\''));
    } else {
        SetDefaultEditColor(WindowTextColor());
    }
    current->DefaultValue = ToAnsi(DefaultEdit->text());
}

void TWfoldForm::GetFunctionEditExit() {
    if (Description.CurrentProperty)
        Description.CurrentProperty->GetFunction = ToAnsi(GetFunctionEdit->text());
}

void TWfoldForm::SetFunctionEditExit() {
    if (Description.CurrentProperty)
        Description.CurrentProperty->SetFunction = ToAnsi(SetFunctionEdit->text());
}

void TWfoldForm::ArraySizeEditExit() {
    if (Description.CurrentProperty) Description.CurrentProperty->ArraySize = ToAnsi(ArraySizeEdit->text());
}

void TWfoldForm::TypeComboBoxKeyDown(int key) {
    if (IsEnterKey(key)) TypeComboBoxExit();
}

void TWfoldForm::DefaultEditKeyDown(int key) {
    if (IsEnterKey(key)) DefaultEditExit();
}

void TWfoldForm::GetFunctionEditKeyDown(int key) {
    if (IsEnterKey(key)) GetFunctionEditExit();
}

void TWfoldForm::SetFunctionEditKeyDown(int key) {
    if (IsEnterKey(key)) SetFunctionEditExit();
}

void TWfoldForm::ArraySizeEditKeyDown(int key) {
    if (IsEnterKey(key)) ArraySizeEditExit();
}

// ---------------------------------------------------------------------------------------------
// Check boxes (run on every change of state)

void TWfoldForm::GetFunctionCheckBoxClick() {
    if (GetFunctionCheckBox->checkState() == Qt::Checked)
        GetFunctionEdit->setText(QStringLiteral("Get") + PropertyComboBox->currentText());
    else
        GetFunctionEdit->clear();
}

void TWfoldForm::SetFunctionCheckBoxClick() {
    if (SetFunctionCheckBox->checkState() == Qt::Checked) {
        SetFunctionEdit->setText(QStringLiteral("Set") + PropertyComboBox->currentText());
        IncludeIFCheckBox->setCheckState(Qt::Checked);
        IncludeCASECheckBox->setCheckState(Qt::Checked);
    } else {
        SetFunctionEdit->clear();
        IncludeIFCheckBox->setCheckState(Qt::PartiallyChecked);
        IncludeCASECheckBox->setCheckState(Qt::PartiallyChecked);
    }
}

void TWfoldForm::ArrayCheckBoxClick() {
    if (ArrayCheckBox->checkState() == Qt::Checked) {
        ArraySizeEdit->setEnabled(true);
        ArraySizeEdit->setText(QStringLiteral("1"));
        GetFunctionCheckBox->setChecked(true);
        SetFunctionCheckBox->setChecked(true);
        DefaultEdit->clear();
        DefaultEdit->setEnabled(false);
    } else {
        ArraySizeEdit->setEnabled(false);
        ArraySizeEdit->clear();
        DefaultEdit->setEnabled(true);
    }
}

}  // namespace wfold
