// Writing a unit over one that exists: the question (Update, keeping the user's code, or Replace), the
// conflict view, and the summary of an update.
//
//   WriteOverExisting      asks, writes through the output plan, shows the conflict view on a conflict
//                          and writes again as the user chose there, then tells what the update did
//   TUpdateConflictDlg     the regions that the user's edits and the new code both changed, side by
//                          side with their line numbers, each with Keep Mine and Take New
//
// The plan itself (output/output_plan.h) merges, resolves and writes; nothing here touches a file.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "output/output_plan.h"
#include "ui/platform/help.h"
#include "ui/platform/platform.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace wfold {

class TUpdateConflictDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = help::UpdatingEditedUnit;

    enum Outcome { Resolve, WriteWithMarkers, Cancelled };

    // `utf8`: the files' texts are UTF-8 (else Windows-1252).
    TUpdateConflictDlg(const Platform& platform, const std::vector<FileConflicts>& conflicts, bool utf8,
                       QWidget* parent = nullptr);

    // One entry per region, over the files in order.
    struct RegionControls {
        QLabel* Title = nullptr;
        QTableWidget* Lines = nullptr;  // columns: mine's line number, mine, new's line number, new
        QRadioButton* KeepMine = nullptr;
        QRadioButton* TakeNew = nullptr;
    };
    std::vector<RegionControls> Regions;
    QLabel* LeftLabel = nullptr;  // how many regions still wait for a choice
    QPushButton* WriteBtn = nullptr;  // enabled once every region has its choice
    QPushButton* MarkersBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    Outcome Result() const { return outcome_; }
    // The choices made, one resolution per file (every region chosen).
    std::vector<ConflictResolution> Resolutions() const;

private:
    void UpdateLeft();

    Platform platform_;
    std::vector<FileConflicts> conflicts_;
    std::vector<QButtonGroup*> groups_;
    Outcome outcome_ = Cancelled;
};

// Writes `request` (its unit path named by the user) over what exists there. A unit that exists is
// asked about first: Update (the default, offered only when a base is kept) merges, Replace writes
// over, Cancel writes nothing. A conflict shows the conflict view. Messages of the merge's own refusals
// and the summary of an update are shown here. Gives the plan's last result, or none when the user
// cancelled or a message told why nothing was written.
std::optional<OutputResult> WriteOverExisting(const Platform& platform, QWidget* parent, OutputRequest request);

// The texts of the question and of the summary, for the tests.
QString UpdateQuestion(const QString& fileName, bool baseKept);
QString UpdateSummary(const OutputResult& result, bool utf8);

}  // namespace wfold
