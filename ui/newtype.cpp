/*
 * Asks for the name, kind and definition of a new type and gives the answers as plain values. The
 * text and index of the kind box together decide which definition field is visible and which one
 * Definition reads; text that matches no list item counts as no selection. Changes to that box
 * lead to TypeComboBoxChange, which sets the visibility and then updates the fields for owned
 * objects. Controls are first placed at their layout positions, and FormShow then stacks the
 * alternatives in one spot and shrinks the window. List positions, the kind table, and the label
 * and field arrays must keep the same order.
 */
#include "ui/newtype.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTextDocument>
#include <algorithm>
#include <array>

#include "ui/platform/fields.h"
#include "ui/platform/geometry.h"
#include "ui/platform/text.h"

namespace wfold {
namespace {

// The kind list's items, by list position.
constexpr std::array<TNewTypeKind, 5> kKindByPosition = {
    TNewTypeKind::ntSet, TNewTypeKind::ntEnumerated, TNewTypeKind::ntRecord,
    TNewTypeKind::ntComponent, TNewTypeKind::ntSomethingElse};

// The member pointer lets the loop in CreateControls store each new label in the right field of
// the dialog.
struct LabelRow {
    QLabel* TNewTypeDlg::*member;
    int left, top, width, height;
    const char* caption;
    bool visible;
};

// The labels, in 120-dpi pixels.
const LabelRow kLabels[] = {
    {&TNewTypeDlg::Label2, 16, 16, 183, 16, "Enter the name of the new type:", true},
    {&TNewTypeDlg::Label1, 16, 56, 116, 16, "The new type is a ...", true},
    {&TNewTypeDlg::RecordLabel, 16, 88, 102, 16, "Fill in the Record:", false},
    {&TNewTypeDlg::SetLabel, 16, 248, 136, 16, "Enter the set members:", true},
    {&TNewTypeDlg::EnumeratedTypeLabel, 16, 280, 166, 16, "Enter the enumerated types:", false},
    {&TNewTypeDlg::SomethingElseLabel, 16, 312, 149, 16, "Enter the Something Else", false},
    {&TNewTypeDlg::ComponentLabel, 16, 344, 247, 16, "This component is defined in another unit: ", false},
};

// Holds the widget itself, so a table of these can be built just after the controls have been
// created.
struct ControlRow {
    QWidget* widget;
    int left, top, width, height;
    const char* hint;
    int helpContext;
    bool visible;
};

}  // namespace

TNewTypeDlg::TNewTypeDlg(const Platform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {
    // Must come first: the connections need the widgets to exist.
    CreateControls();
    ConnectHandlers();
}

void TNewTypeDlg::CreateControls() {
    // Fixed dialog border with a close box; no minimize or maximize box, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setWindowTitle(QStringLiteral("New Type"));
    // Set before any child is made, so the label widths measured below use this font.
    setFont(FormFont(13));
    SetHelpContext(this, kHelpContext);

    for (const LabelRow& l : kLabels) {
        auto* label = new QLabel(QString::fromLatin1(l.caption), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Place120(label, l.left, l.top, l.width, l.height);
        // A label is as wide as its caption where the face is wider than the layout assumed.
        if (const int needed = label->sizeHint().width(); needed > label->width())
            label->resize(needed, label->height());
        label->setVisible(l.visible);
        this->*l.member = label;
    }

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);

    TypeComboBox = new QComboBox(this);
    SetUpComboBox(TypeComboBox, true, 8);
    // Typing never adds an item, and no completion alters what was typed.
    TypeComboBox->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box has a completer by default, which could turn a partly typed kind into
    // a list item.
    TypeComboBox->setCompleter(nullptr);
    // The order must match kKindByPosition, KindLabel and KindField, since they are all indexed by
    // the list position.
    TypeComboBox->addItems({QStringLiteral("Set"), QStringLiteral("EnumeratedType"),
                            QStringLiteral("Record"), QStringLiteral("Component or Class"),
                            QStringLiteral("Something Else")});
    // Opens with no kind chosen, which the accessors treat as a set.
    TypeComboBox->setCurrentIndex(-1);

    SetEdit = new OneLineEdit(QStringLiteral("'1'..'z'"), this);
    SomethingElseEdit = new OneLineEdit(QStringLiteral("TSomethingElse"), this);
    RecordMemo = new QPlainTextEdit(this);
    RecordMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of entering a tab character in the record.
    RecordMemo->setTabChangesFocus(true);
    SetRecordLines({QStringLiteral("    i: Integer;"), QStringLiteral("    s: String;"),
                    QStringLiteral("    d: Double;"), QStringLiteral("    {etc;}")});
    NameEdit = new OneLineEdit(QStringLiteral("TNewType"), this);
    ComponentEdit = new OneLineEdit(QStringLiteral("AUnit"), this);
    EnumeratedTypeEdit = new OneLineEdit(QStringLiteral("Dogs, Cats, Horses"), this);

    // These two labels stay hidden until the kind is a component, and the second also needs the
    // holding to be an owned object.
    HoldingLabel = new QLabel(QStringLiteral("The component holds it as:"), this);
    CreateClassLabel = new QLabel(QStringLiteral("Class to create:"), this);
    for (QLabel* label : {HoldingLabel, CreateClassLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
    }
    Place120(HoldingLabel, 16, 124, 170, 16);
    Place120(CreateClassLabel, 16, 156, 170, 16);
    HoldingComboBox = new QComboBox(this);
    SetUpComboBox(HoldingComboBox, false, 4);
    // The position in this list is cast to and from THolding, so the items must follow the order
    // of its values.
    HoldingComboBox->addItems({QStringLiteral("a value it does not own"), QStringLiteral("an object it owns"),
                               QStringLiteral("a reference to another component"), QStringLiteral("an event")});
    HoldingComboBox->setCurrentIndex(0);
    CreateClassEdit = new OneLineEdit(this);
    // An empty field and the type's own name both come out of CreateClass as an empty string.
    CreateClassEdit->setPlaceholderText(QStringLiteral("the type's own name"));

    // In tab order; the first holds the focus when the dialog opens.
    const ControlRow controls[] = {
        {OKBtn, 86, 198, 93, 30, "", 0, true},
        {CancelBtn, 193, 198, 92, 30, "", 0, true},
        {HelpBtn, 299, 198, 92, 30, "", 0, true},
        {TypeComboBox, 216, 53, 177, 24, "Pick one !", help::KindOfType, true},
        {SetEdit, 216, 248, 177, 24, "Enter the elements of the set, like the example.", help::SetMembers, true},
        {SomethingElseEdit, 216, 312, 177, 24, "You will have to modify the code yourself.", help::SomethingElse, false},
        {RecordMemo, 152, 88, 241, 89, "Enter the elements of the record, like the example.", help::RecordFields, false},
        {NameEdit, 216, 16, 177, 24, "This name must start with \"T\" and be unique.", help::TypeName, true},
        {ComponentEdit, 280, 344, 113, 24, "I hope you've written this unit !", help::UnitOfComponent, false},
        {EnumeratedTypeEdit, 216, 280, 177, 24, "Enter the your enums, like the example.", help::EnumeratedValues, false},
        {HoldingComboBox, 216, 120, 177, 24, "How the component keeps the object.", kHoldingHelpContext, false},
        {CreateClassEdit, 216, 152, 177, 24, "The class the constructor creates.", kHoldingHelpContext, false},
    };
    QWidget* previous = nullptr;
    for (const ControlRow& c : controls) {
        Place120(c.widget, c.left, c.top, c.width, c.height);
        c.widget->setToolTip(QString::fromLatin1(c.hint));
        SetHelpContext(c.widget, c.helpContext);
        c.widget->setVisible(c.visible);
        // Linking each control to the one before makes the table's row order the tab order.
        if (previous) setTabOrder(previous, c.widget);
        previous = c.widget;
    }
    OKBtn->setFocus();

    // Client area before FormShow sets the height; the dialog opens at a fixed place.
    setFixedSize(Scale120(406), Scale120(381));
    move(Scale120(589), Scale120(192));

    // Hints are off for this dialog: the texts stay with the controls but never pop up.
    installEventFilter(this);
    // Tooltip events go to the widget under the mouse, so the filter has to be on every child.
    // This must run after all controls are made, because it reaches just those that exist now.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TNewTypeDlg::ConnectHandlers() {
    connect(OKBtn, &QPushButton::clicked, this, &TNewTypeDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TNewTypeDlg::CancelBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        ShowHelpTopic(platform_.help, kHelpContext);
    });
    // Both signals are needed, as typing can change the text while the index stays. One choice may
    // therefore run the handler twice, which is harmless because it works out the visibility
    // afresh.
    connect(TypeComboBox, &QComboBox::currentTextChanged, this, &TNewTypeDlg::TypeComboBoxChange);
    connect(TypeComboBox, &QComboBox::currentIndexChanged, this, &TNewTypeDlg::TypeComboBoxChange);
    // textEdited reports the user's typing and not text set by code, so filling the fields from
    // ShowType does not come back through these two handlers.
    connect(TypeComboBox->lineEdit(), &QLineEdit::textEdited, this, &TNewTypeDlg::TypeComboBoxEdited);
    connect(NameEdit, &QLineEdit::textEdited, this, &TNewTypeDlg::NameEditEdited);
    connect(HoldingComboBox, &QComboBox::currentIndexChanged, this, &TNewTypeDlg::HoldingComboBoxChange);

    InstallHelpKey(
        this, [this](const QWidget* on) { return HelpContextFor(on, this); },
        [this](int context) { ShowHelpTopic(platform_.help, context); });
}

bool TNewTypeDlg::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the event here, before the widget can show its hint.
    if (event->type() == QEvent::ToolTip) return true;
    return QDialog::eventFilter(watched, event);
}

void TNewTypeDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored, and needs no new layout.
    if (!event->spontaneous()) FormShow();
}

int TNewTypeDlg::FrameExtraHeight() const {
    const QMargins frame = FrameMargins(this);
    // Kept at zero or above, so the client height is never made larger than the outer height.
    return std::max(0, frame.top() + frame.bottom());
}

// Can run at each show: it measures from the record label and memo, which it does not move, so
// repeating it gives the same layout.
void TNewTypeDlg::FormShow() {
    // Every kind's label and field share one place, level with the record label and memo.
    const int top = RecordLabel->y();
    for (QWidget* w : std::initializer_list<QWidget*>{SetLabel, EnumeratedTypeLabel, ComponentLabel,
                                                      SomethingElseLabel, SetEdit, EnumeratedTypeEdit,
                                                      ComponentEdit, SomethingElseEdit})
        w->move(w->x(), top);

    // Half a button height below the memo. In 120-dpi pixels that is 88 + 89 + 15 = 192, and the
    // outer height below is 192 + 75 = 267, less the frame for the client area.
    const int buttonsTop = RecordMemo->y() + RecordMemo->height() + OKBtn->height() / 2;
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) b->move(b->x(), buttonsTop);

    // The outer height (frame included) is two and a half button heights below the buttons' top.
    const int outerHeight = buttonsTop + OKBtn->height() * 5 / 2;
    setFixedSize(width(), outerHeight - FrameExtraHeight());

    // Sets the visibility for the present choice, also when no signal has fired since the controls
    // were made.
    TypeComboBoxChange();
}

int TNewTypeDlg::SelectedPosition() const {
    const int i = TypeComboBox->currentIndex();
    if (i < 0 || i >= static_cast<int>(kKindByPosition.size())) return -1;
    // The index alone is not enough: after "Record" is picked and edited to "Recor" the index is
    // still 2, but the text no longer matches, so the answer is -1.
    return TypeComboBox->itemText(i) == TypeComboBox->currentText() ? i : -1;
}

QLabel* TNewTypeDlg::KindLabel(int listPosition) const {
    const std::array<QLabel*, 5> labels = {SetLabel, EnumeratedTypeLabel, RecordLabel, ComponentLabel,
                                           SomethingElseLabel};
    // The position must be 0 to 4; at() throws for anything else, so a -1 from SelectedPosition
    // has to be filtered out first.
    return labels.at(static_cast<std::size_t>(listPosition));
}

QWidget* TNewTypeDlg::KindField(int listPosition) const {
    const std::array<QWidget*, 5> fields = {SetEdit, EnumeratedTypeEdit, RecordMemo, ComponentEdit,
                                            SomethingElseEdit};
    return fields.at(static_cast<std::size_t>(listPosition));
}

void TNewTypeDlg::TypeComboBoxChange() {
    // Hides all five pairs before showing one, so the former kind needs no remembering. With no
    // valid selection none is shown.
    for (int i = 0; i < static_cast<int>(kKindByPosition.size()); ++i) {
        KindLabel(i)->hide();
        KindField(i)->hide();
    }
    if (const int i = SelectedPosition(); i >= 0) {
        KindLabel(i)->show();
        KindField(i)->show();
    }
    const bool component = SelectedKind() == TNewTypeKind::ntComponent;
    HoldingLabel->setVisible(component);
    HoldingComboBox->setVisible(component);
    // Called even when the holding did not change, because SelectedHolding also depends on the
    // kind: leaving the component kind has to hide the class field.
    HoldingComboBoxChange();
}

void TNewTypeDlg::HoldingComboBoxChange() {
    const bool owned = SelectedHolding() == THolding::Owned;
    CreateClassLabel->setVisible(owned);
    CreateClassEdit->setVisible(owned);
}

// Runs on each edit of the name. When the text so far is a well-known type, its unit, class and
// holding replace what those fields held; otherwise nothing changes.
void TNewTypeDlg::NameEditEdited(const QString& text) {
    const TWellKnownType* known = FindWellKnownType(ToAnsi(text));
    if (!known) return;
    // A kind the user has already picked is kept; the component fields are still filled, and
    // appear if that kind is chosen later.
    if (SelectedPosition() < 0) TypeComboBox->setCurrentIndex(ListPositionOf(TNewTypeKind::ntComponent));
    ComponentEdit->setText(FromAnsi(std::string(known->Unit)));
    CreateClassEdit->setText(FromAnsi(std::string(known->CreateClass)));
    HoldingComboBox->setCurrentIndex(static_cast<int>(known->Holding));
}

void TNewTypeDlg::TypeComboBoxEdited(const QString& text) {
    // The list keeps its current item while the user types; a text equal to an item (case counts)
    // makes that item the selection. Any other text leaves no item selected (SelectedPosition).
    const int i = TypeComboBox->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // Changing the index fires the signals that switch the visible field.
    if (i >= 0 && i != TypeComboBox->currentIndex()) TypeComboBox->setCurrentIndex(i);
}

// Closing clears no field, so the accessors still give the answers afterwards.
void TNewTypeDlg::OKBtnClick() { accept(); }

void TNewTypeDlg::CancelBtnClick() { reject(); }

TNewTypeKind TNewTypeDlg::KindAt(int listPosition) {
    // Covers the -1 of no selection, which makes an unrecognised kind count as a set.
    if (listPosition < 0 || listPosition >= static_cast<int>(kKindByPosition.size()))
        return TNewTypeKind::ntSet;
    return kKindByPosition[static_cast<std::size_t>(listPosition)];
}

// The reverse of KindAt, except that a kind missing from the list gives -1.
int TNewTypeDlg::ListPositionOf(TNewTypeKind kind) {
    const auto it = std::find(kKindByPosition.begin(), kKindByPosition.end(), kind);
    return it == kKindByPosition.end() ? -1 : static_cast<int>(it - kKindByPosition.begin());
}

TNewTypeKind TNewTypeDlg::SelectedKind() const { return KindAt(SelectedPosition()); }

// Reads the field of the selected kind alone; text left in the other fields is ignored. The set
// case leaves the switch and shares the final return with any value not listed.
std::string TNewTypeDlg::Definition() const {
    switch (SelectedKind()) {
    case TNewTypeKind::ntEnumerated: return ToAnsi(EnumeratedTypeEdit->text());
    case TNewTypeKind::ntComponent: return ToAnsi(ComponentEdit->text());
    case TNewTypeKind::ntSomethingElse: return ToAnsi(SomethingElseEdit->text());
    case TNewTypeKind::ntRecord: {
        std::vector<std::string> lines;
        for (const QString& line : RecordLines()) lines.push_back(ToAnsi(line));
        // A record has several lines, which are converted one by one and packed into a single
        // string; ShowType unpacks them the same way.
        return PackRecordLines(lines);
    }
    case TNewTypeKind::ntSet: break;
    }
    return ToAnsi(SetEdit->text());
}

THolding TNewTypeDlg::SelectedHolding() const {
    // The holding box keeps its choice while hidden, so the kind is tested first: an old "an
    // object it owns" has no effect on a record.
    if (SelectedKind() != TNewTypeKind::ntComponent) return THolding::Value;
    // An index of -1, with nothing selected, becomes the first item.
    return static_cast<THolding>(std::max(0, HoldingComboBox->currentIndex()));
}

std::string TNewTypeDlg::CreateClass() const {
    if (SelectedHolding() != THolding::Owned) return {};
    const std::string created = ToAnsi(CreateClassEdit->text().trimmed());
    // The comparison is case-sensitive and made after trimming the class field: with the name
    // TList, " TList " gives an empty string and "TObjectList" is returned as it is.
    return created == ToAnsi(NameEdit->text()) ? std::string() : created;
}

// Loads kind and definition into the controls and leaves the name field alone. A kind that is not
// in the list changes nothing at all.
void TNewTypeDlg::ShowType(const TNewType& type) {
    const int position = ListPositionOf(type.Kind);
    if (position < 0) return;
    // Fires the change signals, so the matching label and field become visible before the text is
    // filled in.
    TypeComboBox->setCurrentIndex(position);
    const QString definition = FromAnsi(type.Definition);
    switch (type.Kind) {
    case TNewTypeKind::ntSet: SetEdit->setText(definition); break;
    case TNewTypeKind::ntEnumerated: EnumeratedTypeEdit->setText(definition); break;
    case TNewTypeKind::ntComponent:
        ComponentEdit->setText(definition);
        // Makes the class field visible when the stored holding is an owned object, through the
        // same signal as a choice by the user.
        HoldingComboBox->setCurrentIndex(static_cast<int>(type.Holding));
        CreateClassEdit->setText(FromAnsi(type.CreateClass));
        break;
    case TNewTypeKind::ntSomethingElse: SomethingElseEdit->setText(definition); break;
    case TNewTypeKind::ntRecord: {
        QStringList lines;
        for (const std::string& line : UnpackRecordLines(type.Definition)) lines << FromAnsi(line);
        SetRecordLines(lines);
        break;
    }
    }
}

QStringList TNewTypeDlg::RecordLines() const {
    // The raw text keeps every character as typed (a no-break space stays one).
    const QString text = MemoText(RecordMemo->document()->toRawText(), QStringLiteral("\n"));
    if (text.isEmpty()) return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops one empty piece, the one after a final line end: "a\nb\n" gives two lines, and "a\n\n"
    // gives "a" and an empty line.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void TNewTypeDlg::SetRecordLines(const QStringList& lines) {
    QString text;
    // Every line gets a line end, the last included, which RecordLines takes off again. Without it
    // a trailing empty line would be lost on the way back.
    for (const QString& line : lines) text += line + QLatin1Char('\n');
    RecordMemo->setPlainText(text);
}

}  // namespace wfold
