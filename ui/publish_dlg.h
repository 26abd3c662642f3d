// The Publish Inherited dialog: the ancestor's properties and events that the unit publishes again
// ("property Align;"), each with a check box, and the unit of an ancestor that the ancestor table
// does not know. The lists follow the ancestor and the class library of the target that the main
// window hands over; a checked name that the description also declares as a property, and what the
// checks say of the ancestor, show in the dialog as they would at Generate Code. The main window
// creates it for one command and reads the choices back after OK.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "model/ancestors.h"
#include "ui/platform/help.h"
#include "ui/platform/platform.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace wfold {

class TPublishDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = help::PublishInherited;

    // What the dialog shows and edits. Published and Unit are the description's; PropertyNames are
    // the description's own properties (a checked member of one of their names is an error).
    struct Choices {
        ClassLibrary Library = ClassLibrary::Delphi;
        std::string LibraryTitle;  // "Lazarus", "Delphi 1 - 5"
        std::string Ancestor;
        std::string Unit;
        std::vector<std::string> Published;
        std::vector<std::string> PropertyNames;
    };
    // The checks' lines about the ancestor and its publish list for a unit and a list (the main
    // window runs the checks over its description with them).
    using FindingsOf = std::function<QStringList(const std::string& unit, const std::vector<std::string>& published)>;

    explicit TPublishDlg(const Platform& platform, QWidget* parent = nullptr);

    QLabel* AncestorLabel = nullptr;  // the ancestor, its unit and kind
    QLabel* UnitLabel = nullptr;      // "Ancestor's &unit:"
    QLineEdit* UnitEdit = nullptr;    // editable only for an ancestor the table does not know
    QLabel* PropertiesLabel = nullptr;
    QListWidget* PropertiesList = nullptr;
    QLabel* EventsLabel = nullptr;
    QListWidget* EventsList = nullptr;
    QLineEdit* AddEdit = nullptr;  // a name the lists do not offer
    QPushButton* AddBtn = nullptr;
    QPushButton* UncheckAllBtn = nullptr;
    QLabel* FindingsLabel = nullptr;  // the checks' lines, errors in red
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    void SetChoices(const Choices& choices, FindingsOf findings = {});
    // The checked names: those checked before that still are, in their order, then those checked
    // here, in the order they were checked.
    std::vector<std::string> Published() const;
    // The unit as typed (blanks around it dropped); for an ancestor of the table, the description's
    // unit as it was.
    std::string Unit() const;

    // The item of a name in either list (without regard to case), or none.
    QListWidgetItem* MemberItem(const QString& name) const;
    // Adds the name in AddEdit, checked (a name already listed is checked).
    void AddClick();
    void UncheckAllClick();

private:
    QListWidgetItem* AddItem(const std::string& name, bool offered, bool checked);
    void ItemChanged(QListWidgetItem* item);
    void ShowFindings();

    Platform platform_;
    Choices choices_;
    FindingsOf findings_;
    const TAncestorRow* row_ = nullptr;
    std::vector<std::string> order_;  // the checked names, lower case, in the order of Published()
    bool filling_ = false;
};

}  // namespace wfold
