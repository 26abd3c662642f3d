// The type panel's commands: New Type and Edit Type, each over a type dialog of its own that lives
// only while the command runs.
#include <QComboBox>
#include <QLineEdit>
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
}

}  // namespace wfold
