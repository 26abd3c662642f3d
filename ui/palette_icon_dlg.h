// The Palette Icon dialog: the component's picture on the IDE's palette, as up to three PNG files
// of 24, 36 and 48 pixels square. Each size has a preview, the file's path, Browse and Clear. A
// file that is not a PNG of its row's size is refused with a message naming that size. The main
// window creates it for one Palette Icon command and reads the paths back after OK.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "ui/platform/help.h"
#include "ui/platform/platform.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace wfold {

class TPaletteIconDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = help::PaletteIconDialog;

    explicit TPaletteIconDlg(const Platform& platform, QWidget* parent = nullptr);

    // One row per size, in the order 24, 36, 48.
    std::array<QLabel*, 3> SizeLabel{};
    std::array<QLabel*, 3> Preview{};      // the image at its own size, or empty
    std::array<QLineEdit*, 3> PathEdit{};  // read-only: the file's full path
    std::array<QPushButton*, 3> BrowseBtn{};
    std::array<QPushButton*, 3> ClearBtn{};
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // The full paths of the three sizes; an empty text is a size without an image. `folder` is
    // where Browse starts when a size has no file yet.
    void SetPaths(const std::array<QString, 3>& paths, const QString& folder);
    std::array<QString, 3> Paths() const;

    // Checks `path` for row `row` and takes it (true), or shows why it is refused (false).
    bool TakeFile(int row, const QString& path);
    void BrowseClick(int row);
    void ClearClick(int row);

private:
    void ShowRow(int row);

    Platform platform_;
    QString folder_;
    std::array<QString, 3> paths_;
};

}  // namespace wfold
