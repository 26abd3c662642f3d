// The About box: product, version, the machine's memory and operating system, and two links.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <cstdint>

#include "ui/platform/platform.h"

class QFrame;
class QPushButton;

namespace wfold {

// The author's home page (the link label's caption) and the outside group's page that the
// picture opens.
inline const QString kAuthorHomePage = QStringLiteral("https://quenby.example.org/");
inline const QString kOutsideGroupPage = QStringLiteral("https://pascal-users.example.org/");

// A label that reports a click of the left mouse button.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    // FormCreate runs inside the constructor: the memory and operating-system lines are computed
    // once, here. `locale` gives the decimal separator of the memory figures.
    explicit TAboutDlg(const Platform& platform, QWidget* parent = nullptr,
                       const QLocale& locale = QLocale::system());

    QFrame* Panel1 = nullptr;
    ClickLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* VersionLabel = nullptr;
    ClickLabel* URLLabel = nullptr;
    QLabel* ResourcesLabel = nullptr;
    QLabel* OSLabel = nullptr;
    QPushButton* OKButton = nullptr;

    void FormCreate();
    void URLLabelClick();
    void ProgramIconClick();
    // Hands an address to the desktop to be opened; the result is not examined.
    void OpenObject(const QString& address);

    // "Total Free RAM: " + available + " / " + total + " M", the figures in mebibytes.
    static QString MemoryLine(const MemoryStatus& memory, const QLocale& locale);
    // A byte count in mebibytes: rounded to 3 decimals and to at most 7 significant digits (half
    // away from zero), at least one digit before the separator and exactly 3 after it.
    static QString FormatMebibytes(std::uint64_t bytes, const QString& decimalPoint);
    // The operating-system line for the platform identifier of `version`.
    static QString OsLine(const OsVersion& version);
    // The picture of the program, 128 x 52 pixels at 120 dpi, scaled for the screen.
    static QPixmap ProgramPicture();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Platform platform_;
    QLocale locale_;
};

}  // namespace wfold
