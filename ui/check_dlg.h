// The report of Component > Check (wfold1_check.cpp): the check's lines in a read-only text, with
// Copy (the whole report to the clipboard), Help and Close. The window shows it through the
// dialogs seam (Dialogs::Report), so that tests read the report the fake records.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace wfold {

class HelpSystem;

class TCheckDlg : public QDialog {
    Q_OBJECT
public:
    TCheckDlg(QWidget* parent, const QString& title, const QString& report, HelpSystem* help, int helpContext);

    QPlainTextEdit* ReportMemo = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CloseButton = nullptr;

    void CopyButtonClick();

private:
    QString report_;
};

}  // namespace wfold
