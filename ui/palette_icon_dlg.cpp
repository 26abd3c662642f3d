/*
 * Lets the user pick a PNG file for each of three icon sizes and previews the choices. The state
 * that counts is paths_: whatever changes it (SetPaths, TakeFile, ClearClick) then calls ShowRow,
 * which redraws the row from it, so the path fields are display only. BrowseClick passes the
 * picked file to TakeFile, which stores a path only after the file has passed the check for its
 * row's size; SetPaths stores its paths unchecked. Cancel does not restore paths_, so the caller
 * must look at the dialog's result before using Paths.
 */
#include "ui/palette_icon_dlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>

#include "icons/palette_icon.h"
#include "icons/png_decode.h"
#include "ui/platform/geometry.h"

namespace wfold {

TPaletteIconDlg::TPaletteIconDlg(const Platform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Palette Icon"));
    setFont(FormFont(13));
    SetHelpContext(this, kHelpContext);

    auto* grid = new QGridLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("The picture of the component on the IDE's palette: a PNG image for each "
                                  "size you have (24 x 24 is the one every IDE uses)."),
                   this);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 5);
    // A row number also indexes kPaletteIconSizes and paths_, so the captions must stay in the
    // same order as those.
    static const char* kCaptions[] = {"&24 x 24 (100 %):", "&36 x 36 (150 %):", "&48 x 48 (200 %):"};
    for (int row = 0; row < 3; ++row) {
        SizeLabel[row] = new QLabel(QString::fromLatin1(kCaptions[row]), this);
        Preview[row] = new QLabel(this);
        Preview[row]->setFixedSize(Scale120(56), Scale120(56));
        Preview[row]->setAlignment(Qt::AlignCenter);
        Preview[row]->setFrameShape(QFrame::StyledPanel);
        PathEdit[row] = new QLineEdit(this);
        PathEdit[row]->setReadOnly(true);
        PathEdit[row]->setMinimumWidth(Scale120(300));
        // A label's & shortcut works only through its buddy: Alt+2 moves the focus to the first
        // path field.
        SizeLabel[row]->setBuddy(PathEdit[row]);
        BrowseBtn[row] = new QPushButton(QStringLiteral("Browse ..."), this);
        ClearBtn[row] = new QPushButton(QStringLiteral("Clear"), this);
        // Push buttons in a QDialog are auto-default; without this, Enter on a focused Browse or
        // Clear would press that button instead of OK.
        for (QPushButton* b : {BrowseBtn[row], ClearBtn[row]}) b->setAutoDefault(false);
        grid->addWidget(SizeLabel[row], row + 1, 0);
        grid->addWidget(Preview[row], row + 1, 1);
        grid->addWidget(PathEdit[row], row + 1, 2);
        grid->addWidget(BrowseBtn[row], row + 1, 3);
        grid->addWidget(ClearBtn[row], row + 1, 4);
        connect(BrowseBtn[row], &QPushButton::clicked, this, [this, row] { BrowseClick(row); });
        connect(ClearBtn[row], &QPushButton::clicked, this, [this, row] { ClearClick(row); });
        // paths_ is still empty here, so the row starts without a preview and with Clear disabled.
        // ShowRow needs the row's widgets, so it comes last.
        ShowRow(row);
    }
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 5);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(platform_.help, kHelpContext); });
    InstallHelpKey(
        this, [this](const QWidget* on) { return HelpContextFor(on, this); },
        [this](int context) { ShowHelpTopic(platform_.help, context); });
}

void TPaletteIconDlg::SetPaths(const std::array<QString, 3>& paths, const QString& folder) {
    paths_ = paths;
    folder_ = folder;
    for (int row = 0; row < 3; ++row) ShowRow(row);
}

std::array<QString, 3> TPaletteIconDlg::Paths() const {
    return paths_;
}

void TPaletteIconDlg::ShowRow(int row) {
    // Native separators are for display only; paths_ keeps the path as it was given.
    PathEdit[row]->setText(QDir::toNativeSeparators(paths_[row]));
    ClearBtn[row]->setEnabled(!paths_[row].isEmpty());
    // The file is read as every icon file is (a path from a component file may name anything).
    QImage image;
    std::string bytes;
    // An empty result means the file was accepted. A missing or refused file raises no message
    // here: the preview stays blank while the path is still shown and kept.
    if (!paths_[row].isEmpty() &&
        ReadPaletteIconFile(QFile::encodeName(paths_[row]).toStdString(), kPaletteIconSizes[row], bytes).empty())
        image = DecodePalettePng(bytes);
    Preview[row]->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

bool TPaletteIconDlg::TakeFile(int row, const QString& path) {
    const int size = kPaletteIconSizes[row];
    std::string bytes;
    const std::string refusal = ReadPaletteIconFile(QFile::encodeName(path).toStdString(), size, bytes);
    if (!refusal.empty()) {
        platform_.dialogs->Message(
            this, QDir::toNativeSeparators(path) + QStringLiteral(":\n") + QString::fromStdString(refusal));
        // paths_ is untouched, so the row keeps the file it had.
        return false;
    }
    // An absolute path stays right when the current directory changes later.
    paths_[row] = QFileInfo(path).absoluteFilePath();
    ShowRow(row);
    return true;
}

void TPaletteIconDlg::BrowseClick(int row) {
    const int size = kPaletteIconSizes[row];
    FileDialogState state;
    state.DialogKind = FileDialogState::Open;
    state.Title = QStringLiteral("Palette Icon %1 x %1").arg(size);
    // The added slash marks folder_ as a folder: C:/Icons becomes C:/Icons/, a path without a file
    // name.
    state.FileName =
        paths_[row].isEmpty() ? (folder_.isEmpty() ? QString() : folder_ + QStringLiteral("/")) : paths_[row];
    state.Filters = {{QStringLiteral("PNG Images"), QStringLiteral("*.png")},
                     {QStringLiteral("All Files"), QStringLiteral("*.*")}};
    state.DefaultExt = QStringLiteral("png");
    state.FileMustExist = true;
    state.PathMustExist = true;
    state.HideReadOnly = true;
    state.HelpContext = kHelpContext;
    if (!platform_.dialogs->RunFileDialog(this, state)) return;
    // The result can be dropped, since TakeFile has already shown any refusal. Its check also
    // covers files picked through the All Files filter.
    TakeFile(row, state.FileName);
}

void TPaletteIconDlg::ClearClick(int row) {
    paths_[row].clear();
    ShowRow(row);
}

}  // namespace wfold
