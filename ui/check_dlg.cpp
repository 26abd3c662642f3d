/*
 * Shows a finished report in a read-only text box with buttons to copy it, open help and close.
 * The constructor does all the setup and keeps its own copy of the report, which is what the copy
 * button puts on the clipboard. The help object is held by the button's handler as a plain
 * pointer, so when it is not null it must outlive the dialog.
 */
#include "ui/check_dlg.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/platform/geometry.h"
#include "ui/platform/help.h"
#include "ui/platform/platform.h"

namespace wfold {

TCheckDlg::TCheckDlg(QWidget* parent, const QString& title, const QString& report, HelpSystem* help,
                     int helpContext)
    : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("CheckDlg"));
    setWindowTitle(title);
    SetHelpContext(this, helpContext);
    resize(Scale120(720), Scale120(440));

    ReportMemo = new QPlainTextEdit(this);
    ReportMemo->setObjectName(QStringLiteral("ReportMemo"));
    ReportMemo->setReadOnly(true);
    // Long lines are not wrapped, and with the fixed-width font any columns in the report stay
    // aligned.
    ReportMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ReportMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ReportMemo->setPlainText(report);
    // the last line, the result, in sight
    ReportMemo->moveCursor(QTextCursor::End);

    // Stores the new button in the member passed by reference, so the connections below must come
    // after these calls.
    auto button = [this](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this a focused button in a dialog would take over the Enter key; Close is made
        // the default instead.
        b->setAutoDefault(false);
    };
    button(CopyButton, "CopyButton", QStringLiteral("&Copy"));
    button(HelpButton, "HelpButton", QStringLiteral("&Help"));
    button(CloseButton, "CloseButton", QStringLiteral("Close"));
    CloseButton->setDefault(true);
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // With no help object the button stays enabled and does nothing.
    connect(HelpButton, &QPushButton::clicked, this, [help, helpContext] {
        if (help != nullptr) help->WinHelp(kHelpFile, HELP_CONTEXT, static_cast<unsigned long>(helpContext));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CopyButton);
    buttons->addStretch(1);
    buttons->addWidget(HelpButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the text all the extra height when the window grows.
    layout->addWidget(ReportMemo, 1);
    layout->addLayout(buttons);
}

// Copies the stored report, so the selection and cursor in the text box make no difference.
void TCheckDlg::CopyButtonClick() { QGuiApplication::clipboard()->setText(report_); }

}  // namespace wfold
