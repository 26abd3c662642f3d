// The About box.
#pragma once

#include <QDialog>

#include "ui/platform/platform.h"

namespace wfold {

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    // FormCreate runs inside the constructor: the memory and operating-system lines are computed
    // once, here.
    explicit TAboutDlg(const Platform& platform, QWidget* parent = nullptr);
    // (controls and handlers: being written)
};

}  // namespace wfold
