// The type definition dialog: the name of a user-defined type, its kind and the definition that
// the kind asks for. The main window creates it for one New Type or Edit Type and destroys it
// when it closes (wfold1_types.cpp).
//
// Only one kind's label and field are visible at a time: FormShow stacks all five pairs level with
// the record label and TypeComboBoxChange shows the pair of the selected kind. A Component or Class
// type also shows how the component holds it (HoldingComboBox) and, for an object it owns, the class
// to create; typing a well-known class name proposes both and the unit.
#pragma once

#include <QDialog>
#include <QStringList>

#include "model/model.h"
#include "ui/platform/help.h"
#include "ui/platform/platform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace wfold {

class TNewTypeDlg : public QDialog {
    Q_OBJECT
public:
    // The help context of the dialog itself; F1 falls back to it.
    static constexpr int kHelpContext = help::NewTypeDialog;

    explicit TNewTypeDlg(const Platform& platform, QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;               // "Enter the name of the new type:"
    QLabel* Label1 = nullptr;               // "The new type is a ..."
    QLabel* RecordLabel = nullptr;
    QLabel* SetLabel = nullptr;
    QLabel* EnumeratedTypeLabel = nullptr;
    QLabel* SomethingElseLabel = nullptr;
    QLabel* ComponentLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QComboBox* TypeComboBox = nullptr;      // the kind list
    QLineEdit* SetEdit = nullptr;
    QLineEdit* SomethingElseEdit = nullptr;
    QPlainTextEdit* RecordMemo = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* ComponentEdit = nullptr;
    QLineEdit* EnumeratedTypeEdit = nullptr;
    QLabel* HoldingLabel = nullptr;          // "The component holds it as:"
    QComboBox* HoldingComboBox = nullptr;    // pick-only: the four holdings, in THolding's order
    QLabel* CreateClassLabel = nullptr;      // "Class to create:"
    QLineEdit* CreateClassEdit = nullptr;    // empty: the type's own name

    // The help context of the holding controls.
    static constexpr int kHoldingHelpContext = help::Holding;

    // Handlers.
    void FormShow();
    void TypeComboBoxChange();
    void OKBtnClick();
    void CancelBtnClick();
    // The user typed in the name field: a well-known class name proposes its kind (when none is
    // selected yet), its holding, its class to create and its unit.
    void NameEditEdited(const QString& text);
    // Shows the class to create only for an object the component owns.
    void HoldingComboBoxChange();

    // The kind list's positions: set, enumerated, record, component, something else.
    static TNewTypeKind KindAt(int listPosition);
    static int ListPositionOf(TNewTypeKind kind);

    // The kind and definition the dialog describes now: the selected kind's field (a record's memo
    // lines packed with "CRLF"); with no kind selected, a set with the set field's text.
    TNewTypeKind SelectedKind() const;
    std::string Definition() const;
    // How the component holds the type: the holding picked for a Component or Class type, a plain
    // value for every other kind. The class to create, for an owned object whose class is not the
    // type's own name (blanks around it dropped); empty otherwise.
    THolding SelectedHolding() const;
    std::string CreateClass() const;    // Selects the kind of `type` and fills that kind's field with its definition (a record's
    // definition is unpacked into the memo, one line per head). The other fields keep their texts.
    // A Component or Class type also shows its holding and class to create.
    void ShowType(const TNewType& type);

    // The memo's lines. A line break at the very end of the text ends the last line and starts no
    // empty one; an empty memo has no lines.
    QStringList RecordLines() const;
    // Replaces the memo's lines; each line is followed by a line break.
    void SetRecordLines(const QStringList& lines);


protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected list position: the current item, while the list's text is that item's text;
    // -1 otherwise.
    int SelectedPosition() const;
    QLabel* KindLabel(int listPosition) const;
    QWidget* KindField(int listPosition) const;

    void CreateControls();
    void ConnectHandlers();
    // Typing in the kind list selects the item the text equals, or no item.
    void TypeComboBoxEdited(const QString& text);
    // The height the window frame adds to the client area (title bar and borders), where known.
    int FrameExtraHeight() const;

    Platform platform_;
};

}  // namespace wfold
