// The type panel's commands: New Type and Edit Type, each over a type dialog of its own that lives
// only while the command runs, and Delete This Type.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "ui/newtype.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold {

void TWfoldForm::NewTypeButtonClick() {
    // Created with its layout defaults and destroyed when the command returns, whatever the result.
    TNewTypeDlg dialog(platform_, this);
    if (dialog.exec() != QDialog::Accepted) return;

    const std::string name = ToAnsi(dialog.NameEdit->text());
    if (Description.NewTypeExists(name)) {
        ShowMessage(QStringLiteral("Error: Type ") + FromAnsi(name) + QStringLiteral(" already exists !"));
        return;
    }
    auto record = std::make_unique<TNewType>();
    record->Name = name;
    record->Kind = dialog.SelectedKind();
    record->Definition = dialog.Definition();
    record->Holding = dialog.SelectedHolding();
    record->CreateClass = dialog.CreateClass();
    Description.CurrentNewType = Description.NewTypeList.Append(std::move(record));

    // Selecting the new entry from here is no user pick: the type box's handlers answer only
    // `activated`, so none of them runs. The current property takes the type when the panel is
    // next stored.
    TypeComboBox->addItem(FromAnsi(name));
    TypeComboBox->setCurrentIndex(TypeComboBox->count() - 1);
}

void TWfoldForm::EditTypeButtonClick() {
    TNewType* type = FindNewType(ToAnsi(TypeComboBox->currentText()), &Description.NewTypeList);
    if (!type) {
        ShowMessage(QStringLiteral("You must create a New Type before you can edit it !"));
        return;
    }
    Description.CurrentNewType = type;

    TNewTypeDlg dialog(platform_, this);
    dialog.NameEdit->setText(FromAnsi(type->Name));
    dialog.NameEdit->setEnabled(false);
    dialog.ShowType(*type);
    if (dialog.exec() != QDialog::Accepted) return;

    // The name and the type's place in the list and in the type box stay as they are.
    type->Kind = dialog.SelectedKind();
    type->Definition = dialog.Definition();
    type->Holding = dialog.SelectedHolding();
    type->CreateClass = dialog.CreateClass();
}

void TWfoldForm::DeleteThisTypeButtonClick() {
    // Only an entry behind the built-in names stands for a user-defined type.
    const int index = TypeComboBox->currentIndex();
    const std::string name = ToAnsi(TypeComboBox->currentText());
    TNewType* type = index >= static_cast<int>(BuiltInTypes().size())
                         ? FindNewType(name, &Description.NewTypeList)
                         : nullptr;
    if (!type) {
        ShowMessage(QStringLiteral("You can only delete a type you created !"));
        return;
    }
    const ConfirmAnswer answer = platform_.dialogs->Confirm(
        this, QStringLiteral("Confirm"),
        QStringLiteral("Are you sure you want to delete ") + FromAnsi(type->Name) + QStringLiteral(" ?"),
        HelpContextOf(DeleteThisTypeButton));
    if (answer != ConfirmAnswer::Yes) return;

    // Properties of this type keep it as their PropType; they show no selection in the type box
    // until the user picks one, and a store leaves their type as it is.
    if (Description.CurrentNewType == type) Description.CurrentNewType = nullptr;
    Description.NewTypeList.RemoveAt(static_cast<std::size_t>(Description.NewTypeList.IndexOf(type)));
    TypeComboBox->removeItem(index);
    TypeComboBox->setCurrentIndex(-1);
}

}  // namespace wfold
