/*
 * Builds a fixed-size dialog in code, fills two of its lines from the platform's system
 * information, and opens a web address when either of two labels is clicked. The constructor
 * creates, places and connects the widgets and runs FormCreate last, because that step writes into
 * labels that must already exist. A click travels from the label's signal through a handler to
 * OpenObject, which asks the platform's opener if there is one. The static functions turn plain
 * values into text or a picture and touch no widget, so they can be used without a dialog.
 */
#include "ui/about.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

#include <algorithm>

#include "ui/platform/geometry.h"
#include "ui/platform/help.h"

namespace wfold {

namespace {

// A panel with a lowered outer bevel and a raised inner bevel, in the dialog's colour.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // QFrame's own painting is not called: the two bevels are all that is drawn, and no fill brush
    // is passed, so the background stays visible inside them.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        qDrawShadePanel(&p, rect(), palette(), /*sunken=*/true, 1);
        // One pixel in on every side, the width of the outer bevel, so the two lines lie next to
        // each other and not on top of each other.
        qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), palette(), /*sunken=*/false, 1);
    }
};
// A label that sizes itself to its text, as the product, version and link labels do; a
// right-aligned one keeps its right edge. Its height is the laid-out one unless the font needs more.
void AutoSize(QLabel* label) {
    // The hint depends on text and font, so both must be set, and the label placed, before this
    // runs.
    const QSize hint = label->sizeHint();
    QRect r = label->geometry();
    const int right = r.right();
    r.setWidth(hint.width());
    r.setHeight(std::max(r.height(), hint.height()));
    // For example, a label at x 246 and 82 wide has its right edge at 327; with a hint of 70 it
    // moves to x 258 and still ends at 327. Other labels keep their left edge.
    if (label->alignment() & Qt::AlignRight) r.moveRight(right);
    label->setGeometry(r);
}
}  // namespace

// A click counts when the left button comes up inside the label, so a press that is dragged off
// before the release emits nothing.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

TAboutDlg::TAboutDlg(const Platform& platform, QWidget* parent, const QLocale& locale)
    : QDialog(parent), platform_(platform), locale_(locale) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About"));
    // CustomizeWindowHint drops the default decorations, so just the title, system menu and close
    // box named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Scale120(367), Scale120(264));
    // Set before the children are made: a label without a font of its own inherits this one, and
    // AutoSize measures with it.
    setFont(FormFont(14));
    SetHelpContext(this, help::AboutBox);

    // Parent of the picture and the labels, so their positions below count from the panel's
    // corner; the OK button's count from the dialog's.
    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Place120(Panel1, 10, 10, 346, 199);

    ProgramIcon = new ClickLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(ProgramPicture());
    Place120(ProgramIcon, 10, 10, 128, 52);
    ProgramIcon->setToolTip(QStringLiteral("The Pascal Users' Group: click here to visit their web page."));

    ProductName = new QLabel(QStringLiteral("Wrenfold 1.0"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(FormFont(14, true));
    ProductName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place120(ProductName, 152, 20, 176, 16);
    AutoSize(ProductName);

    VersionLabel = new QLabel(QStringLiteral("Version 0.99B"), Panel1);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place120(VersionLabel, 246, 65, 82, 16);
    AutoSize(VersionLabel);

    // The caption is also the address that a click opens, so changing the text changes the target.
    // Plain text format keeps it from being read as markup.
    URLLabel = new ClickLabel(kAuthorHomePage, Panel1);
    URLLabel->setObjectName(QStringLiteral("URLLabel"));
    URLLabel->setTextFormat(Qt::PlainText);
    QFont linkFont = FormFont(13, true);
    linkFont.setUnderline(true);
    URLLabel->setFont(linkFont);
    // Starts from the label's current palette, so that just the text colour differs.
    QPalette linkPalette = URLLabel->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    URLLabel->setPalette(linkPalette);
    URLLabel->setCursor(Qt::PointingHandCursor);
    URLLabel->setToolTip(QStringLiteral("Clicking on this web address will make your web browser jump there !"));
    Place120(URLLabel, 10, 120, 232, 16);
    AutoSize(URLLabel);

    // This line and the next stay blank until FormCreate fills them, and remain blank when there
    // is no system information. They are not auto-sized: they keep the full width laid out here.
    ResourcesLabel = new QLabel(Panel1);
    ResourcesLabel->setObjectName(QStringLiteral("ResourcesLabel"));
    ResourcesLabel->setTextFormat(Qt::PlainText);
    Place120(ResourcesLabel, 10, 152, 327, 16);

    OSLabel = new QLabel(Panel1);
    OSLabel->setObjectName(QStringLiteral("OSLabel"));
    OSLabel->setTextFormat(Qt::PlainText);
    Place120(OSLabel, 10, 176, 327, 16);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    Place120(OKButton, 137, 222, 92, 30);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(URLLabel, &ClickLabel::clicked, this, &TAboutDlg::URLLabelClick);
    connect(ProgramIcon, &ClickLabel::clicked, this, &TAboutDlg::ProgramIconClick);
    InstallHelpKey(
        this, [this](const QWidget* on) { return HelpContextFor(on, this); },
        [this](int context) { ShowHelpTopic(platform_.help, context); });
    OKButton->setFocus();

    // Has to follow the creation of both labels, which it uses without a null test.
    FormCreate();
}

void TAboutDlg::FormCreate() {
    if (platform_.systemInfo) {
        ResourcesLabel->setText(MemoryLine(platform_.systemInfo->Memory(), locale_));
        OSLabel->setText(OsLine(platform_.systemInfo->Version()));
    }
}

void TAboutDlg::URLLabelClick() {
    // The caption goes through a buffer of 256 characters with its terminating zero.
    OpenObject(URLLabel->text().left(255));
}

void TAboutDlg::ProgramIconClick() { OpenObject(kOutsideGroupPage); }

// With no opener in the platform a click does nothing.
void TAboutDlg::OpenObject(const QString& address) {
    if (platform_.urlOpener) platform_.urlOpener->Open(address);
}

// Both figures use the same separator, and no digit grouping is applied. With 3 GiB free of 8 GiB
// and a point as separator the line reads "Total Free RAM: 3072.000 / 8192.000 M".
QString TAboutDlg::MemoryLine(const MemoryStatus& memory, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    return QStringLiteral("Total Free RAM: ") + FormatMebibytes(memory.AvailPhys, point) + QStringLiteral(" / ") +
           FormatMebibytes(memory.TotalPhys, point) + QStringLiteral(" M");
}

QString TAboutDlg::FormatMebibytes(std::uint64_t bytes, const QString& decimalPoint) {
    // Exact decimal rounding of bytes / 2^20: work in thousandths of a mebibyte.
    using U = unsigned __int128;
    // The product can need 74 bits, which is why the arithmetic is done in 128.
    const U exact = static_cast<U>(bytes) * 1000;  // thousandths, times 2^20
    // Adding half the divisor before the whole-number division rounds a half upwards. The result
    // is again in thousandths, whatever the unit.
    const auto roundedAt = [exact](U unit) {       // nearest multiple of `unit` thousandths
        const U divisor = unit << 20;
        return (exact + divisor / 2) / divisor * unit;
    };
    U thousandths = roundedAt(1);
    int digits = 1;
    for (U v = thousandths; v >= 10; v /= 10) ++digits;
    // More than 7 digits means 10000 MiB or more. Each extra digit makes the unit ten times
    // larger: 16384127 thousandths has 8 digits, so the unit is 10 and the result 16384130, shown
    // as 16384.130.
    if (digits > 7) {
        U unit = 1;
        for (int i = 7; i < digits; ++i) unit *= 10;
        // Rounds again from the exact value, not from the rounded thousandths, because rounding
        // twice can go wrong: 10000.0049 would first become 10000.005 and then 10000.010, where
        // the right answer is 10000.000.
        thousandths = roundedAt(unit);
    }
    const auto whole = static_cast<unsigned long long>(thousandths / 1000);
    const auto fraction = static_cast<unsigned>(thousandths % 1000);
    // The fraction is padded with zeros to three places, so 5 thousandths appear as 005.
    return QString::number(whole) + decimalPoint + QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
}

QString TAboutDlg::OsLine(const OsVersion& version) {
    QString service = version.ServiceText;
    // Cuts the text at its first zero character, so nothing after a terminator reaches the label.
    if (const qsizetype zero = service.indexOf(QChar(0)); zero >= 0) service.truncate(zero);
    // For example 4, 0, 1381 and "Service Pack 3" give "4.0, build 1381, Service Pack 3". The
    // Linux line below uses the service text alone.
    const QString parts = QString::number(version.Major) + QLatin1Char('.') + QString::number(version.Minor) +
                          QStringLiteral(", build ") + QString::number(version.Build) + QStringLiteral(", ") + service;
    switch (version.PlatformId) {
    case kPlatformWin95:
        return QStringLiteral("Windows 95 ") + parts;
    case kPlatformWinNT:
        return QStringLiteral("Windows NT ") + parts;
    case kPlatformLinux:
        return QStringLiteral("Linux ") + service;
    default:
        return QStringLiteral("OS: Damnned if I know !");
    }
}

QPixmap TAboutDlg::ProgramPicture() {
    const QSize size(Scale120(128), Scale120(52));
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined; clearing it also leaves the area outside the tile's
    // rounded corners transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn in a 128 by 52 coordinate space. The factors come from the size
    // after scaling to whole pixels, so the drawing fills the pixmap exactly.
    p.scale(size.width() / 128.0, size.height() / 52.0);

    // Background: a dark blue tile.
    QLinearGradient sky(0, 0, 0, 52);
    sky.setColorAt(0, QColor(0x2b, 0x57, 0x97));
    sky.setColorAt(1, QColor(0x12, 0x2e, 0x5a));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0.5, 0.5, 127, 51), 6, 6);

    // A sheet of source text with its corner folded.
    QPainterPath sheet;
    // The slanted edge from (29, 6) to (37, 14) is the cut corner; the fold drawn later is the
    // triangle on that same edge.
    sheet.moveTo(9, 6);
    sheet.lineTo(29, 6);
    sheet.lineTo(37, 14);
    sheet.lineTo(37, 46);
    sheet.lineTo(9, 46);
    sheet.closeSubpath();
    p.setBrush(QColor(0xfb, 0xfb, 0xf4));
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(29, 6);
    fold.lineTo(29, 14);
    fold.lineTo(37, 14);
    fold.closeSubpath();
    p.setBrush(QColor(0xc8, 0xcc, 0xd8));
    p.drawPath(fold);
    p.setPen(QPen(QColor(0x3a, 0x6e, 0xb8), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Start and end x of each text line. The y values run from 19 to 41 in steps of 5.5, inside
    // the sheet, which ends at 46.
    const double lines[][2] = {{13, 25}, {16, 33}, {16, 30}, {13, 21}, {16, 32}};
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(lines[i][0], 19 + i * 5.5), QPointF(lines[i][1], 19 + i * 5.5));

    // The name, as large as fits beside the sheet.
    QFont font = QFont(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setItalic(true);
    const QString name = QStringLiteral("Wrenfold");
    const double room = 80;
    int pixels = 20;
    // Tries 20 pixels first and goes down until the name fits. The last size tried is 9, and it
    // stays set even if the name is still wider than the room.
    for (; pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(name) <= room) break;
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(42, 8, 84, 26), Qt::AlignCenter, name);
    // Copied from the name's font, so italic and bold have to be switched off again.
    QFont small = font;
    small.setItalic(false);
    small.setBold(false);
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(QColor(0xc8, 0xd8, 0xf0));
    p.drawText(QRectF(42, 32, 84, 12), Qt::AlignCenter, QStringLiteral("component writer"));
    return pixmap;
}

void TAboutDlg::keyPressEvent(QKeyEvent* event) {
    // The box has no Cancel button: Esc closes nothing.
    if (event->matches(QKeySequence::Cancel)) {
        // QDialog's own handler would reject the dialog on this key, so the event ends here.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The position is worked out anew at each show. The dialog's current screen is preferred, then the
// primary one; with neither it stays where it is.
void TAboutDlg::showEvent(QShowEvent* event) {
    // Centred on the whole screen (not its work area), frame included.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(CentredOn(s->geometry(), size().grownBy(FrameMargins(this))));
    QDialog::showEvent(event);
}

}  // namespace wfold
