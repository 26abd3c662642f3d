// The main window: layout, menus, start-up and shut-down, the general commands, context help and
// the default error handler. The property panel's handlers live in wfold1_panel.cpp.
#include "ui/wfold1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstring>
#include <exception>
#include <type_traits>
#include <variant>

#include "persistence/default_author.h"
#include "ui/about.h"
#include "ui/palette_icon_dlg.h"
#include "ui/pascal_highlighter.h"
#include "ui/platform/fields.h"
#include "ui/platform/geometry.h"
#include "ui/platform/text.h"

namespace wfold {

namespace {

const QString kWindowCaption = QStringLiteral("Wrenfold 1.0");
constexpr int kFontHeight = 13;
constexpr int kClientWidth = 591;
constexpr int kClientHeight = 473;
constexpr int kWindowLeft = 266;
constexpr int kWindowTop = 184;

// Control styles of the layout table.
enum Style : unsigned {
    kPlain = 0,
    kBold = 1u << 0,      // bold caption
    kRed = 1u << 1,       // red caption
    kOwnFont = 1u << 2,   // a font of its own, regular weight
    kEditable = 1u << 3,  // combo box the user may type into
};

// Where a control of the layout table is kept; the slot's type is the control's kind.
using Slot = std::variant<QLabel**, QLineEdit**, QComboBox**, QPushButton**, QCheckBox**, TriStateCheckBox**,
                          QPlainTextEdit**>;

struct ControlRow {
    Slot slot;
    const char* name;
    int left, top, width, height;  // 120-dpi pixels in the client area
    const char* text;              // caption or initial text
    const char* hint;              // tooltip; nullptr for none
    int helpContext;
    unsigned style;
    int dropDownRows;  // combo boxes: rows of the open list
};

struct MenuRow {
    QAction** slot;  // nullptr for a menu's own row
    QMenu** menu;
    const char* name;
    const char* caption;  // "-": separator
    int helpContext;
};

QString Text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

void SetCaption(QLabel* w, const ControlRow& r) {
    w->setText(Text(r.text));
}
void SetCaption(QLineEdit* w, const ControlRow& r) {
    w->setText(Text(r.text));
}
void SetCaption(QPushButton* w, const ControlRow& r) {
    w->setText(Text(r.text));
    w->setAutoDefault(true);  // Enter presses the focused button
}
void SetCaption(QCheckBox* w, const ControlRow& r) {
    w->setText(Text(r.text));
}
void SetCaption(QComboBox* w, const ControlRow& r) {
    SetUpComboBox(w, (r.style & kEditable) != 0, r.dropDownRows);
    if (w->isEditable()) {
        w->setInsertPolicy(QComboBox::NoInsert);
        w->setCompleter(nullptr);  // the field keeps exactly what was typed
        w->setEditText(Text(r.text));
    }
}
void SetCaption(QPlainTextEdit* w, const ControlRow&) {
    w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    w->setTabChangesFocus(true);
}

// A control of the layout table; every one-line edit takes texts of any length and no line break.
template <class W>
W* NewControl(QWidget* parent) {
    if constexpr (std::is_same_v<W, QLineEdit>)
        return new OneLineEdit(parent);
    else
        return new W(parent);
}

}  // namespace

void TriStateCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

QStringList TWfoldForm::AncestorNames(Target target) {
    QStringList names;
    for (std::string_view name : OfferedAncestors(RowOf(target).Library)) names << FromAnsi(std::string(name));
    return names;
}

QColor TWfoldForm::WindowTextColor() {
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

TWfoldForm::TWfoldForm(const Platform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
    CreateControls();
    CreatePublishControls();
    CreateMenus();
    CreateOptionsMenu();
    CreateComponentMenu();
    ConnectHandlers();
    FormCreate();
    // From here on the window tracks the user's work: what start-up leaves is the unmodified state.
    CreateWorkTracking();
    tracking_ = true;
    MarkDescriptionSaved();
}

TWfoldForm::~TWfoldForm() {
    if (!destroyed_) FormDestroy();
    // The controls outlive this part of the window: a header field that loses the focus as it is
    // destroyed must not reach the handlers of a window that is gone.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TWfoldForm::CreateControls() {
    setObjectName(QStringLiteral("WfoldForm"));
    SetHelpContext(this, help::MainWindow);
    setWindowTitle(kWindowCaption);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFont(FormFont(kFontHeight));
    // The start-up size is the smallest; a larger window gives the memo the room it gains.
    clientStart_ = QSize(Scale120(kClientWidth), Scale120(kClientHeight));
    client->setMinimumSize(clientStart_);
    client->resize(clientStart_);
    client->installEventFilter(this);
    setCentralWidget(client);

    // Labels first, then the controls in tab order.
    const ControlRow rows[] = {
        {&Label2, "Label2", 16, 16, 128, 16, "Component Name:", nullptr, 0, kBold, 0},
        {&Label1, "Label1", 208, 16, 66, 16, "Ancestor:", nullptr, 0, kBold, 0},
        {&Label7, "Label7", 400, 16, 95, 16, "Palette Page:", nullptr, 0, kBold, 0},
        {&Label8, "Label8", 16, 64, 49, 16, "Author:", nullptr, 0, kBold, 0},
        {&Label9, "Label9", 208, 64, 44, 16, "Email:", nullptr, 0, kBold, 0},
        {&Label10, "Label10", 400, 64, 71, 16, "Copyright:", nullptr, 0, kBold, 0},
        {&Label3, "Label3", 16, 120, 60, 16, "Property", nullptr, 0, kBold, 0},
        {&Label5, "Label5", 208, 120, 94, 16, "Default Value", nullptr, 0, kBold, 0},
        {&Label4, "Label4", 400, 120, 37, 16, "Type", nullptr, 0, kBold, 0},
        {&Label11, "Label11", 296, 192, 100, 16, "[0..             ] of ", nullptr, 0, kBold, 0},
        {&Label6, "Label6", 16, 272, 86, 16, "Output Code", nullptr, 0, kBold, 0},
        {&CodeNote, "CodeNote", 112, 272, 465, 16,
         "Older than the description: Generate Code (Ctrl+G) writes it again.",
         nullptr, 0, kPlain, 0},

        {&ComponentNameEdit, "ComponentNameEdit", 16, 32, 177, 24, "TYourComponent",
         "Put the name of your new component here.", help::ComponentName, kPlain, 0},
        {&AncestorComboBox, "AncestorComboBox", 208, 32, 177, 24, "TComponent", "Pick or type an ancestor.",
         help::Ancestor, kEditable, 20},
        {&PaletteEdit, "PaletteEdit", 400, 32, 177, 24, "Samples",
         "Which  Palette ? (Standard, Additional, etc))", help::PalettePage, kPlain, 0},
        {&AuthorEdit, "AuthorEdit", 16, 80, 177, 24, "", "Who are you ? (optional)", help::Author, kPlain, 0},
        {&EmailEdit, "EmailEdit", 208, 80, 177, 24, "", "What is your email ? (optional)", help::Email, kPlain, 0},
        {&CopyrightEdit, "CopyrightEdit", 400, 80, 177, 24, "", "The copyright line of the unit (remembered).", help::Copyright, kPlain, 0},
        {&NewPropertyButton, "NewPropertyButton", 16, 136, 177, 25, "New Property",
         "Create a new property and add it to the list.", help::NewProperty, kPlain, 0},
        {&DeleteThisPropertyButton, "DeleteThisPropertyButton", 16, 160, 177, 25, "Delete This Property",
         "Blow the current property away.", help::DeleteThisProperty, kPlain, 0},
        {&PropertyComboBox, "PropertyComboBox", 16, 184, 177, 24, "",
         "A list of existing properties whowing the current property.", help::PropertyList, kPlain, 12},
        {&DefaultEdit, "DefaultEdit", 208, 136, 177, 24, "", "Any property can have a default value.", help::DefaultValue,
         kOwnFont, 0},
        {&ArrayCheckBox, "ArrayCheckBox", 232, 192, 57, 17, "Array", "Is this Property an array ?", help::ArrayCheckBox,
         kBold | kRed, 0},
        {&ArraySizeEdit, "ArraySizeEdit", 320, 189, 41, 24, "100", "You can enter a number or a constant.",
         help::ArraySize, kOwnFont, 0},
        {&NewTypeButton, "NewTypeButton", 400, 136, 81, 25, "New Type", "Create a new (user defined) type.",
         help::NewType, kPlain, 0},
        {&EditTypeButton, "EditTypeButton", 496, 136, 81, 25, "Edit Type", "Edit this type and change it.",
         help::EditType, kPlain, 0},
        {&DeleteThisTypeButton, "DeleteThisTypeButton", 400, 160, 177, 25, "Delete This Type",
         "Blow the current type away.", help::DeleteThisType, kPlain, 0},
        {&TypeComboBox, "TypeComboBox", 400, 184, 177, 24, "",
         "A list of existing types, showing the current type for this property.", help::TypeList, kPlain, 12},
        {&GetFunctionCheckBox, "GetFunctionCheckBox", 16, 224, 137, 17, "\"Get\" Function",
         "Does the property use direct access or a \"Get\" function ?", help::GetFunctionCheckBox, kBold, 0},
        {&GetFunctionEdit, "GetFunctionEdit", 16, 240, 169, 24, "",
         "The \"Get\" function (you can edit this).", help::GetFunctionField, kPlain, 0},
        {&SetFunctionCheckBox, "SetFunctionCheckBox", 208, 224, 137, 17, "\"Set\" Function",
         "Does the property use direct access or a \"Set\" function ?", help::SetFunctionCheckBox, kBold, 0},
        {&SetFunctionEdit, "SetFunctionEdit", 208, 240, 169, 24, "",
         "The \"Set\" function (you can edit this).", help::SetFunctionField, kPlain, 0},
        {&IncludeIFCheckBox, "IncludeIFCheckBox", 400, 224, 169, 17, "Include \"IF\" code",
         "Include some \"if (value = xxx) then FProperty := Value;\" code.", help::IncludeIfCode, kBold, 0},
        {&IncludeCASECheckBox, "IncludeCASECheckBox", 400, 248, 169, 17, "Include \"CASE\" code",
         "Include some \"case Value of ...\" code.", help::IncludeCaseCode, kBold, 0},
        {&CodeMemo, "CodeMemo", 16, 288, 561, 169, "", nullptr, help::OutputCode, kPlain, 0},
    };

    QWidget* previous = nullptr;
    for (const ControlRow& r : rows) {
        QWidget* created = std::visit(
            [&](auto** slot) -> QWidget* {
                using W = std::remove_pointer_t<std::remove_reference_t<decltype(*slot)>>;
                auto* w = NewControl<W>(client);
                *slot = w;
                SetCaption(w, r);
                return w;
            },
            r.slot);
        created->setObjectName(QString::fromLatin1(r.name));
        Place120(created, r.left, r.top, r.width, r.height);
        if (r.hint) created->setToolTip(Text(r.hint));
        SetHelpContext(created, r.helpContext);
        if (r.style & (kBold | kOwnFont)) created->setFont(FormFont(kFontHeight, (r.style & kBold) != 0));
        if (r.style & kRed) {
            QPalette pal = created->palette();
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                pal.setColor(group, QPalette::WindowText, Qt::red);
                pal.setColor(group, QPalette::ButtonText, Qt::red);
            }
            created->setPalette(pal);
        }
        if (created->focusPolicy() != Qt::NoFocus) {
            if (previous) QWidget::setTabOrder(previous, created);
            previous = created;
        }
    }

    AncestorComboBox->addItems(AncestorNames(DefaultTarget()));
    AncestorComboBox->setEditText(QStringLiteral("TComponent"));
    for (const std::string& name : BuiltInTypes()) TypeComboBox->addItem(FromAnsi(name));
    TypeComboBox->setCurrentIndex(-1);
    IncludeIFCheckBox->setCheckState(Qt::PartiallyChecked);
    IncludeCASECheckBox->setCheckState(Qt::PartiallyChecked);
    SetDefaultEditColor(WindowTextColor());
    // Pascal reads in columns: the system's fixed-width font, at the size of the window's own.
    QFont memoFont = CodeMemo->font();
    memoFont.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    memoFont.setStyleHint(QFont::Monospace);
    memoFont.setFixedPitch(true);
    CodeMemo->setFont(memoFont);
    new PascalHighlighter(CodeMemo->document());  // colour only: the memo's text stays as it is
    memoStart_ = CodeMemo->geometry();

    // The array size field sits in the blanks of "[0..             ] of ". How wide thirteen blanks
    // are depends on the font the screen density gives, so the caption gets as many blanks as it
    // takes for the "]" to stand just right of the field, and its box the width of the caption (up
    // to the type box).
    {
        const QFontMetrics fm(Label11->font());
        const int fieldRight = ArraySizeEdit->geometry().right() + 1 - Label11->x() + Scale120(2);
        QString gap = QStringLiteral(" ");
        while (fm.horizontalAdvance(QStringLiteral("[0..") + gap) < fieldRight && gap.size() < 80)
            gap += QLatin1Char(' ');
        const QString text = QStringLiteral("[0..") + gap + QStringLiteral("] of ");
        Label11->setText(text);
        const int needed = fm.horizontalAdvance(text);
        if (needed > Label11->width())
            Label11->resize(std::min(needed, TypeComboBox->x() - Label11->x() - 1), Label11->height());
    }

    CodeNote->setWordWrap(false);
    CodeNote->setToolTip(QStringLiteral("Generate Code (Ctrl+G) writes the unit again from the description."));
    QPalette notePalette = CodeNote->palette();
    notePalette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    CodeNote->setPalette(notePalette);
    CodeNote->hide();

    // The status line: the target and the palette icon, which otherwise show only in menus.
    TargetStatus = new QLabel(this);
    TargetStatus->setObjectName(QStringLiteral("TargetStatus"));
    IconStatus = new QLabel(this);
    IconStatus->setObjectName(QStringLiteral("IconStatus"));
    statusBar()->setObjectName(QStringLiteral("StatusLine"));
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(TargetStatus);
    statusBar()->addWidget(IconStatus);

    ComponentNameEdit->setFocus();  // tab position 0 holds the focus when the window opens
}

void TWfoldForm::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    const MenuRow rows[] = {
        {nullptr, &FileMenu, "FileMenu", "&File", help::FileMenu},
        {&NewMenuItem, &FileMenu, "NewMenuItem", "&New", help::New},
        {&OpenMenuItem, &FileMenu, "OpenMenuItem", "&Open ...", help::Open},
        {&ImportMenuItem, &FileMenu, "ImportMenuItem", "Import ...", help::Import},
        {&SaveMenuItem, &FileMenu, "SaveMenuItem", "&Save", help::Save},
        {&SaveAsMenuItem, &FileMenu, "SaveAsMenuItem", "Save &As ...", help::SaveAs},
        {&SaveCodeAsMenuItem, &FileMenu, "SaveCodeAsMenuItem", "Save &Code As ...", help::SaveCodeAs},
        {&N1, &FileMenu, "N1", "-", 0},
        {&ExitMenuItem, &FileMenu, "ExitMenuItem", "E&xit", help::Exit},
        {nullptr, &EditMenu, "EditMenu", "&Edit", help::EditMenu},
        {&CopyMenuItem, &EditMenu, "CopyMenuItem", "&Copy", help::Copy},
        {&N2, &EditMenu, "N2", "-", 0},
        {&GenerateCodeMenuItem, &EditMenu, "GenerateCodeMenuItem", "&Generate Code", help::GenerateCode},
        {&PaletteIconMenuItem, &EditMenu, "PaletteIconMenuItem", "&Palette Icon ...",
         help::PaletteIconDialog},
        {nullptr, &HelpMenu, "HelpMenu", "&Help", help::HelpMenu},
        {&ContentsMenuItem, &HelpMenu, "ContentsMenuItem", "&Contents ...", help::Contents},
        {&SearchforHelpOnMenuItem, &HelpMenu, "SearchforHelpOnMenuItem", "&Search for Help On ...", help::SearchForHelpOn},
        {&N3, &HelpMenu, "N3", "-", 0},
        {&AboutMenuItem, &HelpMenu, "AboutMenuItem", "&About ...", help::About},
    };

    for (const MenuRow& r : rows) {
        if (!r.slot) {
            QMenu* menu = MainMenu1->addMenu(Text(r.caption));
            menu->setObjectName(QString::fromLatin1(r.name));
            SetHelpContext(menu, r.helpContext);
            SetHelpContext(menu->menuAction(), r.helpContext);
            menu->installEventFilter(this);  // F1 on a highlighted item
            *r.menu = menu;
            continue;
        }
        QAction* action = std::strcmp(r.caption, "-") == 0 ? (*r.menu)->addSeparator()
                                                           : (*r.menu)->addAction(Text(r.caption));
        action->setObjectName(QString::fromLatin1(r.name));
        SetHelpContext(action, r.helpContext);
        *r.slot = action;
    }
    MainMenu1->installEventFilter(this);

    // The desktop's standard keys, shown in the menus; where the desktop binds none to a command
    // (Windows has no Save As or Quit key), the usual one stands in. Copy has none: Ctrl+C, like
    // every editing key, stays with the focused field.
    auto standardKeys = [](QAction* item, QKeySequence::StandardKey key, QKeySequence usual) {
        item->setShortcuts(key);
        if (item->shortcuts().isEmpty()) item->setShortcut(usual);
    };
    standardKeys(NewMenuItem, QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N));
    standardKeys(OpenMenuItem, QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
    standardKeys(SaveMenuItem, QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
    standardKeys(SaveAsMenuItem, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    standardKeys(ExitMenuItem, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    GenerateCodeMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));

}

void TWfoldForm::ConnectHandlers() {
    const std::pair<QAction*, void (TWfoldForm::*)()> commands[] = {
        {NewMenuItem, &TWfoldForm::NewMenuItemClick},
        {OpenMenuItem, &TWfoldForm::OpenMenuItemClick},
        {ImportMenuItem, &TWfoldForm::ImportMenuItemClick},
        {SaveMenuItem, &TWfoldForm::SaveMenuItemClick},
        {SaveAsMenuItem, &TWfoldForm::SaveAsMenuItemClick},
        {SaveCodeAsMenuItem, &TWfoldForm::SaveCodeAsMenuItemClick},
        {ExitMenuItem, &TWfoldForm::ExitMenuItemClick},
        {CopyMenuItem, &TWfoldForm::CopyMenuItemClick},
        {GenerateCodeMenuItem, &TWfoldForm::GenerateCodeMenuItemClick},
        {PaletteIconMenuItem, &TWfoldForm::PaletteIconMenuItemClick},
        {ContentsMenuItem, &TWfoldForm::ContentsMenuItemClick},
        {SearchforHelpOnMenuItem, &TWfoldForm::SearchforHelpOnMenuItemClick},
        {AboutMenuItem, &TWfoldForm::AboutMenuItemClick},
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { RunCommand([&] { (this->*handler)(); }); });

    const std::pair<QPushButton*, void (TWfoldForm::*)()> buttons[] = {
        {NewPropertyButton, &TWfoldForm::NewPropertyButtonClick},
        {DeleteThisPropertyButton, &TWfoldForm::DeleteThisPropertyButtonClick},
        {NewTypeButton, &TWfoldForm::NewTypeButtonClick},
        {EditTypeButton, &TWfoldForm::EditTypeButtonClick},
        {DeleteThisTypeButton, &TWfoldForm::DeleteThisTypeButtonClick},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { RunCommand([&] { (this->*handler)(); }); });

    // Event rule 1: a check box's handler runs on every change of state, from the user or a handler.
    const std::pair<QCheckBox*, void (TWfoldForm::*)()> boxes[] = {
        {GetFunctionCheckBox, &TWfoldForm::GetFunctionCheckBoxClick},
        {SetFunctionCheckBox, &TWfoldForm::SetFunctionCheckBoxClick},
        {ArrayCheckBox, &TWfoldForm::ArrayCheckBoxClick},
    };
    for (const auto& [box, handler] : boxes)
        connect(box, &QCheckBox::stateChanged, this,
                [this, handler = handler] { RunCommand([&] { (this->*handler)(); }); });

    // Event rule 2: only the user's pick runs a combo box's handler.
    connect(PropertyComboBox, &QComboBox::activated, this,
            [this] { RunCommand([this] { PropertyComboBoxChange(); }); });
    connect(TypeComboBox, &QComboBox::activated, this,
            [this] { RunCommand([this] { TypeComboBoxChange(); }); });

    // F1 anywhere in the window and in an open pick list (menus answer it themselves while they are
    // open: see eventFilter).
    InstallHelpKey(
        this,
        [this](const QWidget* on) {
            return on == focusWidget() || on == MainMenu1 ? CurrentHelpContext() : HelpContextFor(on, this);
        },
        [this](int context) { RunCommand([&] { ShowHelpTopic(platform_.help, context); }); });

    // Event rules 4 and 5: loss of focus and Enter, watched by eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{TypeComboBox, DefaultEdit, GetFunctionEdit,
                                                      SetFunctionEdit, ArraySizeEdit})
        w->installEventFilter(this);
}

std::function<void()> TWfoldForm::ExitHandlerOf(const QObject* control) {
    if (control == TypeComboBox) return [this] { TypeComboBoxExit(); };
    if (control == DefaultEdit) return [this] { DefaultEditExit(); };
    if (control == GetFunctionEdit) return [this] { GetFunctionEditExit(); };
    if (control == SetFunctionEdit) return [this] { SetFunctionEditExit(); };
    if (control == ArraySizeEdit) return [this] { ArraySizeEditExit(); };
    return {};
}

std::function<void(int)> TWfoldForm::KeyDownHandlerOf(const QObject* control) {
    if (control == TypeComboBox) return [this](int key) { TypeComboBoxKeyDown(key); };
    if (control == DefaultEdit) return [this](int key) { DefaultEditKeyDown(key); };
    if (control == GetFunctionEdit) return [this](int key) { GetFunctionEditKeyDown(key); };
    if (control == SetFunctionEdit) return [this](int key) { SetFunctionEditKeyDown(key); };
    if (control == ArraySizeEdit) return [this](int key) { ArraySizeEditKeyDown(key); };
    return {};
}

bool TWfoldForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == centralWidget()) {
        LayOutMemo();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (qobject_cast<QMenu*>(watched) || watched == MainMenu1) {
            if (key->key() == Qt::Key_F1) {
                RunCommand([this] { ContextHelp(); });
                return true;
            }
            return false;
        }
        if (auto handler = KeyDownHandlerOf(watched)) RunCommand([&] { handler(key->key()); });
        return false;  // the key goes on
    }
    if (event->type() == QEvent::FocusOut) {
        // A control loses the focus when the focus moves to another control of this window by the
        // keyboard or a click; opening a menu or a popup, or leaving the window, is no loss.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::MenuBarFocusReason)
            return false;
        auto* control = qobject_cast<QWidget*>(watched);
        const QWidget* next = QApplication::focusWidget();
        if (!control || !control->isEnabled() || !next || next == control || next->window() != this)
            return false;
        if (auto handler = ExitHandlerOf(watched)) RunCommand(handler);
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TWfoldForm::closeEvent(QCloseEvent* event) {
    // Exit, Ctrl+Q and the close box: the user may save his work first, or stay.
    bool mayClose = false;
    RunCommand([&] { mayClose = MayDropWork(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Closing the main window ends the program, whatever other window (the help) is still open.
    event->accept();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

void TWfoldForm::FormCreate() {
    // The help file is kHelpFile, handed to every help request. The author starts as the account's
    // own name and the e-mail empty; ReadSettings builds the copyright once the author is known.
    if (platform_.accountName) AuthorEdit->setText(QString::fromUtf8(platform_.accountName()));
    NewMenuItemClick();
    OpenDialog.DefaultExt = QStringLiteral("cpt");
    SaveDialog.DefaultExt = QStringLiteral("cpt");
    // The two lists live in Description from here on.
    ReadSettings();
    // Client area 591 x 473 at 120 dpi at the first start; the size the user gave it after that.
    resize(minimumSizeHint());
    ApplyStoredSize();
    move(Scale120(kWindowLeft), Scale120(kWindowTop));
}

void TWfoldForm::FormDestroy() {
    destroyed_ = true;
    tracking_ = false;
    Description.ClearLists();
    WriteSettings();
}

void TWfoldForm::ReadSettings() {
    StoredSettings s{ToAnsi(AuthorEdit->text()), ToAnsi(EmailEdit->text()), std::string(),
                     OpenDialog.FileName.toStdString()};
    const StoredSettings before = s;
    ::wfold::ReadSettings(platform_.registryKey, s,
                          [this](const std::string& text) { ShowMessage(FromAnsi(text)); });
    if (s.Author != before.Author) AuthorEdit->setText(FromAnsi(s.Author));
    if (s.Email != before.Email) EmailEdit->setText(FromAnsi(s.Email));
    // Without a stored copyright, the copyright names the author the window shows, stored or not.
    if (s.Copyright.empty())
        s.Copyright = DefaultCopyright(platform_.clock->CurrentYear(), ToAnsi(AuthorEdit->text()));
    CopyrightEdit->setText(FromAnsi(s.Copyright));
    if (s.Path != before.Path) OpenDialog.FileName = QString::fromStdString(s.Path);  // a file name: UTF-8
    const TargetRow* stored = TargetOfKey(s.Target);  // missing or unknown: the default
    SetTarget(stored ? stored->Id : DefaultTarget());
    storedSize_ = ParseClientSize(s.WindowSize);
}

void TWfoldForm::WriteSettings() {
    const StoredSettings s{ToAnsi(AuthorEdit->text()), ToAnsi(EmailEdit->text()),
                           ToAnsi(CopyrightEdit->text()), OpenDialog.FileName.toStdString(),
                           std::string(RowOf(target_).Key), ClientSizeText()};
    ::wfold::WriteSettings(platform_.registryKey, s,
                           [this](const std::string& text) { ShowMessage(FromAnsi(text)); });
}

// ---------------------------------------------------------------------------------------------
// Commands

void TWfoldForm::NewMenuItemClick() {
    if (!MayDropWork()) return;
    ComponentNameEdit->setText(QStringLiteral("TYourComponent"));
    AncestorComboBox->setEditText(QStringLiteral("TComponent"));
    PaletteEdit->setText(QStringLiteral("Samples"));
    PropertyComboBox->clear();
    // The panel as start-up leaves it (a box that was checked runs its handler).
    ArrayCheckBox->setChecked(false);
    ArraySizeEdit->setText(QStringLiteral("100"));
    GetFunctionCheckBox->setChecked(false);
    SetFunctionCheckBox->setChecked(false);
    GetFunctionEdit->clear();
    SetFunctionEdit->clear();
    DefaultEdit->clear();
    SetDefaultEditColor(WindowTextColor());
    IncludeIFCheckBox->setCheckState(Qt::PartiallyChecked);
    IncludeCASECheckBox->setCheckState(Qt::PartiallyChecked);
    IncludeCASECheckBox->setEnabled(true);
    CodeMemo->clear();
    EnablePropertyControls(false);
    Description.ClearLists();
    // The type box goes back to the built-in names: the user-defined types are gone with the lists.
    // A built-in selection stays selected.
    const int builtIns = static_cast<int>(BuiltInTypes().size());
    const int selected = TypeComboBox->currentIndex();
    while (TypeComboBox->count() > builtIns) TypeComboBox->removeItem(TypeComboBox->count() - 1);
    TypeComboBox->setCurrentIndex(selected < builtIns ? selected : -1);
    EnableSaveAndCopy(false);
    setWindowTitle(kWindowCaption);
    // The component file belongs to the discarded work: the first Save asks for a new one.
    SaveDialog.FileName.clear();
    saveAsksForName_ = false;
    codeGenerated_ = false;
    codeEditedByHand_ = false;
    MarkDescriptionSaved();
}

void TWfoldForm::ExitMenuItemClick() {
    close();
}

void TWfoldForm::CopyMenuItemClick() {
    QTextCursor cursor = CodeMemo->textCursor();
    if (!cursor.hasSelection()) {
        cursor.select(QTextCursor::Document);
        CodeMemo->setTextCursor(cursor);
    }
    QApplication::clipboard()->setText(MemoText(cursor.selectedText(), QStringLiteral("\r\n")));
}

void TWfoldForm::GenerateCodeMenuItemClick() {
    StoreProperty(Description.CurrentProperty);
    if (!ConfirmChecks()) return;
    GenerateUnit();
    EnableSaveAndCopy(true);
}

void TWfoldForm::GenerateUnit() {
    const std::string unit =
        ::wfold::GenerateUnit(HeaderFields(), Description,
                              static_cast<std::size_t>(PropertyComboBox->count()), *platform_.clock, target_);
    SetCodeMemoText(FromAnsi(unit));
    codeGenerated_ = true;
    codeEditedByHand_ = false;
    codeTarget_ = target_;
    generatedKey_ = UnitKey();
}

UnitHeader TWfoldForm::HeaderFields() const {
    UnitHeader h{ToAnsi(ComponentNameEdit->text()), ToAnsi(AncestorComboBox->currentText()),
                 ToAnsi(PaletteEdit->text()),       ToAnsi(AuthorEdit->text()),
                 ToAnsi(EmailEdit->text()),         ToAnsi(CopyrightEdit->text())};
    h.PaletteIcon = HasPaletteIcon();
    return h;
}

bool TWfoldForm::HasPaletteIcon() const {
    return !Description.Icon.Empty();
}

// The dialog works on texts; the description holds file-system bytes (absolute paths).
void TWfoldForm::PaletteIconMenuItemClick() {
    TPaletteIconDlg dlg(platform_, this);
    std::array<QString, 3> paths;
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] =
            QFile::decodeName(QByteArray::fromStdString(*Description.Icon.ForSize(TIconPaths::Sizes[i])));
    dlg.SetPaths(paths, QFileInfo(SaveDialog.FileName).absolutePath());
    if (dlg.exec() != QDialog::Accepted) return;
    paths = dlg.Paths();
    for (std::size_t i = 0; i < paths.size(); ++i)
        *Description.Icon.ForSize(TIconPaths::Sizes[i]) =
            paths[i].isEmpty() ? std::string()
                               : QFile::encodeName(QFileInfo(paths[i]).absoluteFilePath()).toStdString();
}

// The memo holds one block per line; CR LF in the text is the break between two blocks. A text
// that ends with CR LF so ends with an empty last block, as the memo of the unit shows it.
void TWfoldForm::SetCodeMemoText(const QString& crlfText) {
    QString text = crlfText;
    text.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
    settingCode_ = true;
    CodeMemo->setPlainText(text);
    CodeMemo->document()->setModified(false);
    settingCode_ = false;
}

QString TWfoldForm::CodeMemoText() const {
    // toRawText keeps every character as it stands (toPlainText would turn no-break spaces into
    // blanks); a line break that Shift+Enter typed ends a line as well.
    return MemoText(CodeMemo->document()->toRawText(), QStringLiteral("\r\n"));
}

void TWfoldForm::ContentsMenuItemClick() {
    platform_.help->WinHelp(kHelpFile, HELP_CONTENTS, 0);
}

void TWfoldForm::SearchforHelpOnMenuItemClick() {
    platform_.help->WinHelp(kHelpFile, HELP_FINDER, 0);
}

void TWfoldForm::AboutMenuItemClick() {
    TAboutDlg about(platform_, this);
    about.exec();
}

void TWfoldForm::EnableSaveAndCopy(bool enabled) {
    saveEnabled_ = enabled;
    SaveMenuItem->setEnabled(enabled);
    SaveAsMenuItem->setEnabled(enabled);
    CopyMenuItem->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Error handler, messages, help

void TWfoldForm::RunCommand(const std::function<void()>& command) {
    // A handler that a handler sets off (a check box changed from code) runs inside it; its
    // exception is shown at once, as the outer handler's would be.
    // Once the outermost command is over, an unedited memo follows the description and the modified
    // mark, the Save items, the code note and the status line show the new state.
    ++commandDepth_;
    for (const auto& step : {command, std::function<void()>([this] {
                                 if (commandDepth_ == 1) RefreshCode();
                             })}) {
        try {
            step();
        } catch (const std::exception& e) {
            ShowMessage(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ShowMessage(QStringLiteral("Unknown error"));
        }
    }
    --commandDepth_;
}

void TWfoldForm::ShowMessage(const QString& text) {
    platform_.dialogs->Message(this, text);
}

int TWfoldForm::CurrentHelpContext() const {
    // An open menu of the window: its highlighted item, else the menu itself.
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        popup && MainMenu1->actions().contains(popup->menuAction())) {
        if (QAction* item = popup->activeAction(); item && HelpContextOf(item)) return HelpContextOf(item);
        return HelpContextOf(popup);
    }
    if (QAction* title = MainMenu1->activeAction(); title && HelpContextOf(title))
        return HelpContextOf(title);
    return HelpContextFor(focusWidget(), this);
}

void TWfoldForm::ContextHelp() {
    ShowHelpTopic(platform_.help, CurrentHelpContext());
}

void TWfoldForm::changeEvent(QEvent* event) {
    // Every caption carries the placeholder of the modified mark, whoever set it.
    if (event->type() == QEvent::WindowTitleChange && !windowTitle().contains(QLatin1String("[*]")))
        setWindowTitle(windowTitle() + QStringLiteral("[*]"));
    QMainWindow::changeEvent(event);
}

QSize TWfoldForm::StartClientSize() const {
    return clientStart_;
}

// The client area's size is kept in 120-dpi pixels, "WIDTHxHEIGHT", so that it means the same at
// another screen density.
QSize TWfoldForm::ParseClientSize(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('x'));
    if (parts.size() != 2) return {};
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0 || w > 20000 || h > 20000) return {};
    return {w, h};
}

std::string TWfoldForm::ClientSizeText() const {
    const double dpi = LogicalDpi();
    const QSize client = centralWidget()->size();
    return std::to_string(static_cast<int>(client.width() * 120.0 / dpi + 0.5)) + "x" +
           std::to_string(static_cast<int>(client.height() * 120.0 / dpi + 0.5));
}

void TWfoldForm::ApplyStoredSize() {
    if (!storedSize_.isValid()) return;
    const QSize client = QSize(Scale120(storedSize_.width()), Scale120(storedSize_.height())).expandedTo(clientStart_);
    resize(minimumSizeHint() + (client - clientStart_));
}

}  // namespace wfold
