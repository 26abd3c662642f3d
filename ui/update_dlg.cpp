/*
 * Leads the user through writing a unit over an existing one and repeats the write until it
 * succeeds, is refused for good or is cancelled. WriteOverExisting holds the loop: each conflict
 * that WriteOutputs reports opens a fresh TUpdateConflictDlg, whose outcome is put into the
 * request for the next attempt. In the dialog, conflicts_ is the model, while Regions and groups_
 * are flat lists over its regions, filled in one pass and in the same order. UpdateLeft and
 * Resolutions rely on that order to match a region to its buttons. The text helpers at the top
 * serve both the dialog and the messages.
 */
#include "ui/update_dlg.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "generator/targets.h"
#include "ui/platform/geometry.h"
#include "ui/platform/text.h"

namespace wfold {
namespace {

// Paths are kept as file-system bytes, so they are decoded with the platform's file name encoding
// and not with the encoding of the unit's text.
QString FileSystemName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString FileNameOf(const std::string& path) {
    return QFileInfo(FileSystemName(path)).fileName();
}

// The lines of a region's text as the user reads them: decoded, without their line ends.
QStringList LinesOf(const std::string& text, bool utf8) {
    QStringList lines;
    // Each line is a view into `text` with no terminating zero, so its length is passed along for
    // UTF-8, and it is copied into a string for FromAnsi.
    for (std::string_view line : RegionLines(text))
        lines.append(utf8 ? QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())) : FromAnsi(std::string(line)));
    return lines;
}

// "lines 7-9", "line 7", "no lines (after line 6)".
QString LinesText(int first, int count) {
    if (count == 0) return QStringLiteral("no lines (after line %1)").arg(first - 1);
    if (count == 1) return QStringLiteral("line %1").arg(first);
    return QStringLiteral("lines %1\u2013%2").arg(first).arg(first + count - 1);
}

// Zero takes the plural form: 0 gives "0 regions", 1 gives "1 region".
QString Plural(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// "Unit", "Registration unit", ...
QString RoleName(OutputRole role) {
    QString text = QString::fromLatin1(RoleText(role).data(), static_cast<qsizetype>(RoleText(role).size()));
    // RoleText's wording suits the middle of a sentence, while a heading wants a bare noun: "the
    // unit" loses its first four characters and then gets its capital. The empty check guards
    // text[0] in case nothing is left.
    if (text.startsWith(QStringLiteral("the "))) text.remove(0, 4);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

const QColor kMineBack(0xe8, 0xf0, 0xfe);
const QColor kNewBack(0xe6, 0xf4, 0xea);

}  // namespace

// Platform and conflicts are copied into members, so the dialog does not depend on the caller's
// objects once it is built. `utf8` is needed only here, since the texts are decoded once into the
// tables.
TUpdateConflictDlg::TUpdateConflictDlg(const Platform& platform, const std::vector<FileConflicts>& conflicts,
                                       bool utf8, QWidget* parent)
    : QDialog(parent), platform_(platform), conflicts_(conflicts) {
    setObjectName(QStringLiteral("UpdateConflictDlg"));
    // With CustomizeWindowHint the title bar gets just the parts listed here, so no minimize or
    // maximize button is asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Update: Your Edits and the New Code Conflict"));
    setFont(FormFont(13));
    SetHelpContext(this, kHelpContext);

    auto* outer = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Your edits and the new code change the same lines. For each region, keep your lines "
                       "(Keep Mine) or take the new ones (Take New), then press Write. Write With Markers writes "
                       "both sides for you to edit; Cancel writes nothing."),
        this);
    intro->setWordWrap(true);
    outer->addWidget(intro);

    auto* scroll = new QScrollArea(this);
    // The content follows the width of the scroll area; otherwise the stretching table columns
    // would not widen with the dialog.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    const QFont fixed = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(Scale120(14));
        return f;
    }();
    for (const FileConflicts& file : conflicts_) {
        auto* fileLabel = new QLabel(QStringLiteral("%1 %2: %3")
                                         .arg(RoleName(file.Role))
                                         .arg(FileNameOf(file.Path))
                                         .arg(Plural(static_cast<qsizetype>(file.Regions.size()), "region", "regions")),
                                     content);
        fileLabel->setFont(FormFont(14, true));
        fileLabel->setToolTip(FileSystemName(file.Path));
        list->addWidget(fileLabel);
        // The region number in the title starts again at 1 for each file, but the index in Regions
        // runs on: after a file with two regions, "Region 1" of the next file is Regions[2].
        for (std::size_t i = 0; i < file.Regions.size(); ++i) {
            const MergeRegion& region = file.Regions[i];
            RegionControls c;
            c.Title = new QLabel(QStringLiteral("Region %1: mine %2, new %3")
                                     .arg(i + 1)
                                     .arg(LinesText(region.MineFirst, region.MineCount))
                                     .arg(LinesText(region.NewFirst, region.NewCount)),
                                 content);
            list->addWidget(c.Title);

            const QStringList mine = LinesOf(region.Mine, utf8), theirs = LinesOf(region.New, utf8);
            // Both sides share the rows, so the longer one sets the count: 2 lines against 5 give
            // 5 rows. At least one row is kept, so that an empty side has room for its "(no
            // lines)".
            const int rows = std::max<int>(1, static_cast<int>(std::max(mine.size(), theirs.size())));
            c.Lines = new QTableWidget(rows, 4, content);
            c.Lines->setHorizontalHeaderLabels(
                {QStringLiteral("Line"), QStringLiteral("Mine"), QStringLiteral("Line"), QStringLiteral("New")});
            c.Lines->verticalHeader()->hide();
            c.Lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
            c.Lines->setSelectionMode(QAbstractItemView::NoSelection);
            c.Lines->setFocusPolicy(Qt::NoFocus);
            c.Lines->setWordWrap(false);
            c.Lines->setShowGrid(false);
            c.Lines->setFont(fixed);
            c.Lines->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + Scale120(4));
            // Fills one side: the line number goes into `column`, the text into the column after
            // it. Rows past the end of the shorter side get empty items rather than none, because
            // UpdateLeft uses the item of every row in the text columns without a null check.
            const auto fill = [&](int column, const QStringList& lines, int first, const QColor& back) {
                for (int row = 0; row < rows; ++row) {
                    auto* number = new QTableWidgetItem(row < lines.size() ? QString::number(first + row) : QString());
                    number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    number->setForeground(QColor(0x70, 0x70, 0x70));
                    auto* text = new QTableWidgetItem(row < lines.size() ? lines[row] : QString());
                    text->setToolTip(text->text());  // a line too long for its column shows whole
                    // This comes after the tooltip is set, so the placeholder itself does not show
                    // up as a tip.
                    if (lines.isEmpty() && row == 0) {
                        text->setText(QStringLiteral("(no lines)"));
                        text->setForeground(QColor(0x70, 0x70, 0x70));
                    }
                    text->setBackground(back);
                    c.Lines->setItem(row, column, number);
                    c.Lines->setItem(row, column + 1, text);
                }
            };
            fill(0, mine, region.MineFirst, kMineBack);
            fill(2, theirs, region.NewFirst, kNewBack);
            QHeaderView* header = c.Lines->horizontalHeader();
            header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
            header->setSectionResizeMode(1, QHeaderView::Stretch);
            header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
            header->setSectionResizeMode(3, QHeaderView::Stretch);
            // Up to twelve lines show at once; a longer region scrolls in its own table.
            const int shown = std::min(rows, 12);
            // The height is the header, the visible rows and the frame above and below. With rows
            // of 20 pixels, 5 rows take 100 plus two spare pixels, while 30 rows take 240 for the
            // twelve shown and the table scrolls.
            c.Lines->setFixedHeight(header->sizeHint().height() + shown * c.Lines->verticalHeader()->defaultSectionSize() +
                                    2 * c.Lines->frameWidth() + (rows > shown ? 0 : 2));
            list->addWidget(c.Lines);

            c.KeepMine = new QRadioButton(QStringLiteral("Keep Mine"), content);
            c.TakeNew = new QRadioButton(QStringLiteral("Take New"), content);
            // All radio buttons share the parent `content`, where Qt would treat them as one
            // exclusive set and a pick in one region would clear the others. A group for each
            // region keeps the pairs apart. The ids 0 for mine and 1 for new are what UpdateLeft
            // and Resolutions read back.
            auto* group = new QButtonGroup(this);
            group->addButton(c.KeepMine, 0);
            group->addButton(c.TakeNew, 1);
            groups_.push_back(group);
            // The signal comes for the button going off as well as for the one going on, so a
            // changed choice runs UpdateLeft twice. That does no harm, as it works everything out
            // anew from the groups.
            connect(group, &QButtonGroup::idToggled, this, [this] { UpdateLeft(); });
            auto* choice = new QHBoxLayout;
            choice->addWidget(c.KeepMine);
            choice->addWidget(c.TakeNew);
            choice->addStretch(1);
            list->addLayout(choice);
            list->addSpacing(Scale120(8));
            // Must stay paired with the push to groups_ above: the same index has to mean the same
            // region in both lists.
            Regions.push_back(c);
        }
    }
    // Takes up spare height, so that a few short regions stay together at the top.
    list->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    LeftLabel = new QLabel(this);
    WriteBtn = new QPushButton(QStringLiteral("&Write"), this);
    MarkersBtn = new QPushButton(QStringLiteral("Write With &Markers"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LeftLabel);
    buttons->addStretch(1);
    for (QPushButton* b : {WriteBtn, MarkersBtn, CancelBtn, HelpBtn}) {
        // Push buttons in a QDialog are auto-default, so Enter could press one of them and start a
        // write the user did not mean.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    // The outcome is set before accept() ends exec(), because the caller reads Result() right
    // afterwards.
    connect(WriteBtn, &QPushButton::clicked, this, [this] {
        outcome_ = Resolve;
        accept();
    });
    connect(MarkersBtn, &QPushButton::clicked, this, [this] {
        outcome_ = WriteWithMarkers;
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Hooked to the signal rather than to the button, so that Escape and the close box count as
    // Cancel as well.
    connect(this, &QDialog::rejected, this, [this] { outcome_ = Cancelled; });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(platform_.help, kHelpContext); });
    InstallHelpKey(
        this, [this](const QWidget* on) { return HelpContextFor(on, this); },
        [this](int context) { ShowHelpTopic(platform_.help, context); });
    // Sets the first state, with no side faded and Write disabled while any region waits. It needs
    // the finished tables, LeftLabel and WriteBtn, so it cannot run earlier.
    UpdateLeft();

    // As tall as the regions need, up to a size that leaves the screen room; more regions scroll.
    const int wanted = outer->sizeHint().height() - scroll->sizeHint().height() + content->sizeHint().height() +
                       2 * scroll->frameWidth();
    QSize size(Scale120(940), std::min(wanted, Scale120(620)));
    // Width and height are capped separately at nine tenths of the usable screen: 600 available
    // pixels allow a height of 540. Without a primary screen the size stays as computed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

// Rebuilds the whole view from the button groups instead of tracking single changes, so a side
// that was faded comes back when the user changes his mind.
void TUpdateConflictDlg::UpdateLeft() {
    int left = 0;
    for (std::size_t i = 0; i < Regions.size(); ++i) {
        // checkedId() is -1 until one of the two buttons is picked; such a region counts as
        // waiting.
        const int chosen = groups_[i]->checkedId();
        left += chosen < 0;
        // The side that is not taken fades.
        for (const int column : {1, 3})
            for (int row = 0; row < Regions[i].Lines->rowCount(); ++row) {
                QTableWidgetItem* item = Regions[i].Lines->item(row, column);
                // Halving the column gives the button id of its side: 1 / 2 = 0 for mine, 3 / 2 =
                // 1 for new. With Keep Mine chosen (0), column 3 fades; with no choice (-1),
                // neither does.
                const bool faded = chosen >= 0 && chosen != column / 2;
                QFont f = item->font();
                f.setStrikeOut(faded);
                item->setFont(f);
                item->setForeground(faded ? QColor(0x90, 0x90, 0x90) : QColor(Qt::black));
            }
    }
    WriteBtn->setEnabled(left == 0);
    LeftLabel->setText(left == 0 ? QStringLiteral("Every region has its choice.")
                                 : Plural(left, "region waits", "regions wait") + QStringLiteral(" for a choice."));
}

// `at` is not reset between files, as groups_ is flat: files with 2 and 1 regions use groups 0 and
// 1, then 2. A region without a choice would come out as KeepMine; the disabled Write button keeps
// that from happening in the Resolve case.
std::vector<ConflictResolution> TUpdateConflictDlg::Resolutions() const {
    std::vector<ConflictResolution> out;
    std::size_t at = 0;
    for (const FileConflicts& file : conflicts_) {
        ConflictResolution r{file.Path, file.Regions, {}};
        for (std::size_t i = 0; i < file.Regions.size(); ++i, ++at)
            r.Choices.push_back(groups_[at]->checkedId() == 1 ? ConflictChoice::TakeNew : ConflictChoice::KeepMine);
        out.push_back(std::move(r));
    }
    return out;
}

// The wording has to agree with the buttons WriteOverExisting offers: Update is mentioned as a
// possibility only when a base is kept.
QString UpdateQuestion(const QString& fileName, bool baseKept) {
    if (baseKept)
        return QStringLiteral("%1 exists. Update it with the new code and keep the lines you wrote there, or "
                              "replace it with the new code?")
            .arg(fileName);
    return QStringLiteral("%1 exists, and Wrenfold kept no copy of the code it last wrote there, so it cannot be "
                          "updated. Replace it with the new code?")
        .arg(fileName);
}

QString UpdateSummary(const OutputResult& result, bool utf8) {
    QStringList lines{QStringLiteral("Updated, with your edits kept:")};
    // KeptUserLines runs parallel to Merged by index; an entry missing at its end is reported as 0
    // lines.
    for (std::size_t i = 0; i < result.Merged.size(); ++i) {
        const std::string_view role = RoleText(result.Merged[i].Role);
        lines.append(QStringLiteral("  %1 %2: %3 kept")
                         .arg(QString::fromLatin1(role.data(), static_cast<qsizetype>(role.size())))
                         .arg(FileNameOf(result.Merged[i].Path))
                         .arg(Plural(i < result.KeptUserLines.size() ? result.KeptUserLines[i] : 0, "line of yours",
                                     "lines of yours")));
    }
    const auto names = [](const std::vector<std::string>& list) {
        QStringList n;
        for (const std::string& name : list) n.append(FromAnsi(name));
        return n.join(QStringLiteral(", "));
    };
    if (!result.PropertiesAdded.empty()) lines.append(QStringLiteral("Properties added: ") + names(result.PropertiesAdded));
    if (!result.PropertiesRemoved.empty())
        lines.append(QStringLiteral("Properties removed: ") + names(result.PropertiesRemoved));
    for (const DefaultChange& change : result.DefaultsChanged)
        lines.append(QString::fromStdString(DefaultChangeText(change, utf8)));
    // Conflicts can remain in a result that was written when the user chose markers, so the
    // summary names each file that still needs editing by hand.
    for (const FileConflicts& file : result.Conflicts)
        lines.append(QStringLiteral("%1 holds %2 between the markers \"<<<<<<< mine\" and \">>>>>>> new\": edit "
                                    "each to keep what you want.")
                         .arg(FileNameOf(file.Path))
                         .arg(Plural(static_cast<qsizetype>(file.Regions.size()), "conflicting region",
                                     "conflicting regions")));
    return lines.join(QLatin1Char('\n'));
}

// The request is taken by value because the answers are stored in it between attempts; the
// caller's own copy keeps its settings.
std::optional<OutputResult> WriteOverExisting(const Platform& platform, QWidget* parent, OutputRequest request) {
    namespace fs = std::filesystem;
    // With an error code, exists() gives false instead of throwing. A path that cannot be examined
    // then skips the question, and request.Existing stays as the caller set it.
    std::error_code error;
    if (fs::exists(request.UnitPath, error)) {
        const bool baseKept = HasKeptBase(request.UnitPath);
        const QStringList buttons =
            baseKept ? QStringList{QStringLiteral("Update (keep my code)"), QStringLiteral("Replace"),
                                   QStringLiteral("Cancel")}
                     : QStringList{QStringLiteral("Replace"), QStringLiteral("Cancel")};
        const int answer = platform.dialogs->Choose(parent, UpdateQuestion(FileNameOf(request.UnitPath), baseKept),
                                                    buttons, TUpdateConflictDlg::kHelpContext);
        // Cancel is the last button in both lists: index 2 of three with a base, index 1 of two
        // without. A negative answer is treated the same way.
        if (answer < 0 || answer >= buttons.size() - 1) return std::nullopt;
        // Index 0 means Update only when a base is kept; without one, the first button is Replace.
        request.Existing = baseKept && answer == 0 ? ExistingFiles::Merge : ExistingFiles::Replace;
    }
    const bool utf8 = RowOf(request.TargetId).Utf8;
    // Only a merge conflict goes round again; every other result leaves through a return.
    for (;;) {
        OutputResult result = WriteOutputs(request);
        switch (result.Refusal) {
            case OutputRefusal::MergeConflict: {
                TUpdateConflictDlg dlg(platform, result.Conflicts, utf8, parent);
                dlg.exec();
                if (dlg.Result() == TUpdateConflictDlg::Cancelled) return std::nullopt;
                if (dlg.Result() == TUpdateConflictDlg::WriteWithMarkers) {
                    request.ConflictMarkers = true;
                } else {
                    // The choices are read from the dialog's buttons, which still exist after
                    // exec() because dlg lives until the end of this case.
                    request.Resolutions = dlg.Resolutions();
                }
                // Continues the outer loop, not the switch, so WriteOutputs runs again with the
                // changed request.
                continue;  // a file that changed meanwhile comes back as a conflict of its own
            }
            case OutputRefusal::NoBase:
                platform.dialogs->Message(
                    parent, FileSystemName(result.NoBasePath) +
                                QStringLiteral(" exists, and Wrenfold kept no copy of the code it last wrote there, so "
                                               "it cannot be updated: nothing is saved. Choose Replace to write over it."));
                return std::nullopt;
            case OutputRefusal::MergeFailed:
            case OutputRefusal::MergeToolMissing:
                platform.dialogs->Message(parent, QString::fromLocal8Bit(result.Message.c_str()) +
                                                      QStringLiteral(" Nothing is saved."));
                return std::nullopt;
            // Success and the refusals not handled above go back to the caller in the result,
            // without a message for the refusals here.
            default:
                break;
        }
        // The summary is about merged files, so a plain first write or a Replace that merged
        // nothing ends without one.
        if (result.Ok() && !result.Merged.empty()) platform.dialogs->Message(parent, UpdateSummary(result, utf8));
        return result;
    }
}

}  // namespace wfold
