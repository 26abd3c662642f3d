/*
 * Builds the dialog that picks which inherited members a component publishes again, and keeps the
 * picks while it is open. SetChoices must run first to give it something to show: it looks the
 * ancestor up in the table, fills the two lists and takes the callback that runs the checks. From
 * then on a ticked box goes through ItemChanged into order_, a lower-case list of the checked
 * names, while choices_.Published keeps their spelling. Published() joins the two again, and both
 * the callback and the caller get their result from it and from Unit(). The flag filling_ holds
 * the handlers back while items are being added.
 */
#include "ui/publish_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "ui/platform/geometry.h"
#include "ui/platform/text.h"

namespace wfold {

namespace {

// Folds A to Z alone, so the result does not depend on the locale and bytes from 0x80 up stay as
// they are. This is the form in which order_ holds names, and a name has to pass through here
// before it is compared with order_.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Drops spaces and tabs at both ends and nothing else; a text of blanks alone gives an empty
// string.
std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// An event is a member named On followed by a capital (OnClick); everything else is a property.
bool IsEventName(std::string_view name) {
    // The length test comes first so that name[2] exists. The first two letters may have either
    // case, but the third must be a capital: onClick is an event, Once is a property.
    return name.size() > 2 && (name[0] == 'O' || name[0] == 'o') && (name[1] == 'n' || name[1] == 'N') &&
           name[2] >= 'A' && name[2] <= 'Z';
}

// The phrases are worded to fit after "%1 is" in the sentence that SetChoices puts in
// AncestorLabel.
std::string_view KindText(AncestorKind kind) {
    switch (kind) {
        case AncestorKind::Component: return "a component that is no control";
        case AncestorKind::Control: return "a control";
        case AncestorKind::WinControl: return "a windowed control";
        case AncestorKind::NotComponent: return "not a component";
        case AncestorKind::FormLike: return "a form, a data module or one of the program's own objects";
    }
    return "";
}

// The item's name is stored under this role beside its visible text; MemberItem and ItemChanged
// read it from here, so the shown text could change without breaking the lookup.
constexpr int kNameRole = Qt::UserRole;

}  // namespace

TPublishDlg::TPublishDlg(const Platform& platform, QWidget* parent) : QDialog(parent), platform_(platform) {
    // With CustomizeWindowHint the title bar gets just the parts named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Publish Inherited"));
    setObjectName(QStringLiteral("PublishDlg"));
    setFont(FormFont(13));
    SetHelpContext(this, kHelpContext);

    // The grid has four columns, two for each list; rows that belong to both lists span all four.
    auto* grid = new QGridLayout(this);
    AncestorLabel = new QLabel(this);
    AncestorLabel->setWordWrap(true);
    grid->addWidget(AncestorLabel, 0, 0, 1, 4);

    UnitLabel = new QLabel(QStringLiteral("Ancestor's &unit:"), this);
    UnitEdit = new QLineEdit(this);
    UnitEdit->setToolTip(QStringLiteral("The unit that declares an ancestor the list does not know: the uses clause names it."));
    UnitLabel->setBuddy(UnitEdit);
    grid->addWidget(UnitLabel, 1, 0);
    grid->addWidget(UnitEdit, 1, 1, 1, 3);

    PropertiesLabel = new QLabel(QStringLiteral("&Properties to publish:"), this);
    EventsLabel = new QLabel(QStringLiteral("&Events to publish:"), this);
    PropertiesList = new QListWidget(this);
    EventsList = new QListWidget(this);
    for (QListWidget* list : {PropertiesList, EventsList}) {
        list->setMinimumSize(Scale120(230), Scale120(300));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Qt sends itemChanged for any change of an item's data, not for the check box alone, so
        // ItemChanged has to compare the state with order_ itself.
        connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
    }
    PropertiesLabel->setBuddy(PropertiesList);
    EventsLabel->setBuddy(EventsList);
    grid->addWidget(PropertiesLabel, 2, 0, 1, 2);
    grid->addWidget(EventsLabel, 2, 2, 1, 2);
    grid->addWidget(PropertiesList, 3, 0, 1, 2);
    grid->addWidget(EventsList, 3, 2, 1, 2);

    auto* addRow = new QHBoxLayout;
    auto* addLabel = new QLabel(QStringLiteral("&Other name:"), this);
    AddEdit = new QLineEdit(this);
    AddEdit->setToolTip(QStringLiteral("A member the lists do not offer, such as one of an ancestor they do not know."));
    addLabel->setBuddy(AddEdit);
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    UncheckAllBtn = new QPushButton(QStringLiteral("U&ncheck All"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, either one
    // would take over as the default button from OK when it gets the focus.
    for (QPushButton* b : {AddBtn, UncheckAllBtn}) b->setAutoDefault(false);
    addRow->addWidget(addLabel);
    addRow->addWidget(AddEdit, 1);
    addRow->addWidget(AddBtn);
    addRow->addSpacing(Scale120(16));
    addRow->addWidget(UncheckAllBtn);
    grid->addLayout(addRow, 4, 0, 1, 4);

    FindingsLabel = new QLabel(this);
    FindingsLabel->setObjectName(QStringLiteral("FindingsLabel"));
    FindingsLabel->setWordWrap(true);
    FindingsLabel->setTextFormat(Qt::RichText);
    grid->addWidget(FindingsLabel, 5, 0, 1, 4);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
    grid->addLayout(buttons, 6, 0, 1, 4);
    // Extra height goes to the lists, and extra width is shared equally between them.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(AddBtn, &QPushButton::clicked, this, &TPublishDlg::AddClick);
    connect(AddEdit, &QLineEdit::returnPressed, this, &TPublishDlg::AddClick);
    connect(UncheckAllBtn, &QPushButton::clicked, this, &TPublishDlg::UncheckAllClick);
    // This also fires when SetChoices sets the text, not just when the user types.
    connect(UnitEdit, &QLineEdit::textChanged, this, [this] { ShowFindings(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(platform_.help, kHelpContext); });
    InstallHelpKey(
        this, [this](const QWidget* on) { return HelpContextFor(on, this); },
        [this](int context) { ShowHelpTopic(platform_.help, context); });
}

// choices_, findings_, row_ and order_ are set before any widget is touched, because AddItem,
// Unit() and Published() read them. A null row_ means that the table does not know the ancestor,
// and the rest of the class branches on that.
void TPublishDlg::SetChoices(const Choices& choices, FindingsOf findings) {
    choices_ = choices;
    findings_ = std::move(findings);
    row_ = FindAncestor(choices.Library, choices.Ancestor);
    order_.clear();
    // Repeated names collapse without regard to case, in order of first appearance: Align, align,
    // Color gives align, color.
    for (const std::string& name : choices.Published)
        if (std::find(order_.begin(), order_.end(), Lower(name)) == order_.end()) order_.push_back(Lower(name));

    const QString ancestor = FromAnsi(Trimmed(choices.Ancestor));
    const QString library = FromAnsi(choices.LibraryTitle);
    if (ancestor.isEmpty()) {
        AncestorLabel->setText(QStringLiteral("No ancestor is given: type or pick one in the Ancestor box first."));
    } else if (row_ != nullptr) {
        AncestorLabel->setText(
            QStringLiteral("%1 is %2 of the %3 class library, declared in unit %4. Check the members that the "
                           "component publishes again.")
                .arg(FromAnsi(std::string(row_->Name)), FromAnsi(std::string(KindText(row_->Kind))), library,
                     FromAnsi(std::string(row_->Unit))));
    } else {
        // Both values go into one arg call, which replaces the markers in a single pass, so a
        // percent sign in the typed ancestor is not taken for a marker.
        AncestorLabel->setText(
            QStringLiteral("%1 is not in the %2 ancestor table: give the unit that declares it, so that the uses "
                           "clause names it, and add the names of the members to publish under Other name.")
                .arg(ancestor, library));
    }
    // The table's unit for a class it knows; the description's own for any other.
    UnitEdit->setEnabled(row_ == nullptr && !ancestor.isEmpty());
    // A changed text runs ShowFindings at once through textChanged, before the lists are filled;
    // that works because Published() reads order_ and not the items.
    UnitEdit->setText(row_ != nullptr ? FromAnsi(std::string(row_->Unit)) : FromAnsi(choices.Unit));

    filling_ = true;
    PropertiesList->clear();
    EventsList->clear();
    if (row_ != nullptr) {
        std::vector<std::string_view> names = ListWords(row_->Publishable);
        // Sorted without regard to case; names that are not offered are appended after these.
        std::sort(names.begin(), names.end(), [](std::string_view a, std::string_view b) { return Lower(a) < Lower(b); });
        for (std::string_view name : names)
            AddItem(std::string(name), true, std::find(order_.begin(), order_.end(), Lower(name)) != order_.end());
    }
    // A checked name that the lists do not offer (the ancestor changed since, an ancestor the table
    // does not know, a member the ancestor publishes itself) stays, checked, until it is unchecked.
    for (const std::string& name : choices.Published)
        if (MemberItem(FromAnsi(name)) == nullptr) AddItem(name, false, true);
    PropertiesLabel->setText(row_ != nullptr ? QStringLiteral("&Properties of %1 to publish:").arg(FromAnsi(std::string(row_->Name)))
                                             : QStringLiteral("&Properties to publish:"));
    EventsLabel->setText(row_ != nullptr ? QStringLiteral("&Events of %1 to publish:").arg(FromAnsi(std::string(row_->Name)))
                                         : QStringLiteral("&Events to publish:"));
    filling_ = false;
    ShowFindings();
}

// Relies on row_ and choices_ being set. The item is completed before it joins a list, and the
// list owns it from then on.
QListWidgetItem* TPublishDlg::AddItem(const std::string& name, bool offered, bool checked) {
    QListWidget* list = IsEventName(name) ? EventsList : PropertiesList;
    auto* item = new QListWidgetItem(FromAnsi(name));
    item->setData(kNameRole, FromAnsi(name));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    QStringList notes;
    if (!offered) {
        QFont font = item->font();
        font.setItalic(true);
        item->setFont(font);
        notes << (row_ != nullptr ? QStringLiteral("%1 does not offer it to publish.").arg(FromAnsi(std::string(row_->Name)))
                                  : QStringLiteral("Added by name."));
    }
    const std::string lower = Lower(name);
    // A clash with one of the description's own properties is marked whether or not the item is
    // checked.
    for (const std::string& p : choices_.PropertyNames)
        if (Lower(p) == lower) {
            item->setForeground(Qt::red);
            notes << QStringLiteral("The description declares a property of this name: keep one of the two.");
            break;
        }
    item->setToolTip(notes.join(QLatin1Char(' ')));
    list->addItem(item);
    return item;
}

QListWidgetItem* TPublishDlg::MemberItem(const QString& name) const {
    const QString lower = name.trimmed().toLower();
    for (const QListWidget* list : {PropertiesList, EventsList})
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(kNameRole).toString().toLower() == lower) return list->item(i);
    return nullptr;
}

// Brings order_ in line with the check box. With align, color in order_, unchecking Align leaves
// color, and checking it again gives color, align: a name checked again goes to the end.
void TPublishDlg::ItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    const std::string name = ToAnsi(item->data(kNameRole).toString());
    const std::string lower = Lower(name);
    const auto at = std::find(order_.begin(), order_.end(), lower);
    if (item->checkState() == Qt::Checked && at == order_.end()) {
        order_.push_back(lower);
        // A name checked here for the first time keeps the list's spelling.
        if (std::none_of(choices_.Published.begin(), choices_.Published.end(),
                         [&](const std::string& p) { return Lower(p) == lower; }))
            choices_.Published.push_back(name);
    } else if (item->checkState() != Qt::Checked && at != order_.end()) {
        // The spelling stays in choices_.Published, so checking the name again brings it back as
        // it was written.
        order_.erase(at);
    }
    ShowFindings();
}

std::vector<std::string> TPublishDlg::Published() const {
    std::vector<std::string> out;
    // order_ decides which names are returned and in what order; the first matching spelling in
    // choices_.Published is the one used.
    for (const std::string& lower : order_)
        for (const std::string& p : choices_.Published)
            if (Lower(p) == lower) {
                out.push_back(p);
                break;
            }
    return out;
}

std::string TPublishDlg::Unit() const {
    // For an ancestor of the table the edit shows the table's unit, so its text must not be
    // returned as the description's.
    return row_ != nullptr ? choices_.Unit : Trimmed(ToAnsi(UnitEdit->text()));
}

void TPublishDlg::AddClick() {
    const std::string name = Trimmed(ToAnsi(AddEdit->text()));
    if (name.empty()) return;
    QListWidgetItem* item = MemberItem(FromAnsi(name));
    if (item == nullptr) {
        filling_ = true;
        // A new item starts unchecked, so that checking it below is a real change and reaches
        // ItemChanged. A listed name that is already checked causes no change and keeps its place.
        item = AddItem(name, row_ == nullptr ? false : ListHolds(row_->Publishable, name), false);
        filling_ = false;
    }
    item->setCheckState(Qt::Checked);  // ItemChanged keeps its place in the order
    item->listWidget()->scrollToItem(item);
    AddEdit->clear();
}

// Goes through ItemChanged for each item that was checked, which empties order_ step by step and
// runs the checks each time. The items stay listed.
void TPublishDlg::UncheckAllClick() {
    for (QListWidget* list : {PropertiesList, EventsList})
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
}

void TPublishDlg::ShowFindings() {
    if (filling_) return;
    // Without a callback there are no lines, and the label is hidden.
    QStringList lines = findings_ ? findings_(Unit(), Published()) : QStringList();
    QString html;
    for (const QString& line : lines) {
        const bool error = line.startsWith(QStringLiteral("Error: "));
        // The line is escaped because the label reads rich text; a "<" in a message would
        // otherwise be taken as markup.
        html += QStringLiteral("<p style=\"margin:0;%1\">%2</p>")
                    .arg(error ? QStringLiteral("color:#b00000") : QString(), line.toHtmlEscaped());
    }
    FindingsLabel->setText(html);
    FindingsLabel->setVisible(!html.isEmpty());
}

}  // namespace wfold
