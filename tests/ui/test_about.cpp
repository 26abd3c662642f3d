// The About box: its computed lines, its links and its help.
#include <QFontMetrics>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "tests/ui/fake_platform.h"
#include "tests/ui/ui_test_registry.h"
#include "ui/about.h"
#include "ui/platform/geometry.h"

namespace wfold::test {

// Builds the About box on a FakePlatform and compares what it shows and does with fixed
// expectations. Data that the box displays is put into the fake before the box is constructed, and
// clicks on links or requests for help are read back from what the fake recorded. The tests that
// run the box modally queue their input on a zero timer before exec(), because exec() blocks until
// something closes the box. What such a timer sees is stored in locals and compared after exec()
// has returned.
class TestAbout : public QObject {
    Q_OBJECT

    static constexpr std::uint64_t MiB = 1ull << 20;

private slots:
    // Each row gives free and total bytes, a locale name and the whole label text expected. The
    // figures are bytes divided by 1048576 and shown with three decimals, so 67108864 bytes read
    // 64.000.
    void memoryLine_data() {
        QTest::addColumn<quint64>("avail");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");
        QTest::newRow("64 of 128") << quint64(64 * MiB) << quint64(128 * MiB) << "C"
                                   << "Total Free RAM: 64.000 / 128.000 M";
        // The locale changes only the decimal mark; the words, the slash and the M stay as they
        // are.
        QTest::newRow("comma locale") << quint64(64 * MiB) << quint64(128 * MiB) << "de_DE"
                                      << "Total Free RAM: 64,000 / 128,000 M";
        QTest::newRow("half a MiB") << quint64(MiB / 2) << quint64(MiB) << "C" << "Total Free RAM: 0.500 / 1.000 M";
        // One byte is about 0.00000095 MiB, so a total that is not zero still shows as 0.000.
        QTest::newRow("nothing") << quint64(0) << quint64(1) << "C" << "Total Free RAM: 0.000 / 0.000 M";
        // 32-bit counts would wrap here; the figures stay right.
        QTest::newRow("beyond 4 GiB") << quint64(6144 * MiB) << quint64(16384 * MiB + MiB / 4) << "C"
                                      << "Total Free RAM: 6144.000 / 16384.250 M";
        // No thousands separator, even where the locale has one.
        QTest::newRow("large, comma locale") << quint64(12345 * MiB) << quint64(65536 * MiB) << "de_DE"
                                             << "Total Free RAM: 12345,000 / 65536,000 M";
        // A tie at the third decimal goes up: 1/16 MiB is 0.0625.
        QTest::newRow("half way up") << quint64(MiB / 16) << quint64(3 * MiB / 16) << "C"
                                     << "Total Free RAM: 0.063 / 0.188 M";
        // Seven significant digits at most: 131072.5625 keeps one decimal, 12345678.5 none.
        QTest::newRow("seven digits") << quint64(131072 * MiB + 9 * MiB / 16) << quint64(12345678 * MiB + MiB / 2)
                                      << "C" << "Total Free RAM: 131072.600 / 12345680.000 M";
        // 9999.9996 rounds up to 10000.000.
        QTest::newRow("carry") << quint64(9999 * MiB + 1048157) << quint64(10000 * MiB) << "C"
                               << "Total Free RAM: 10000.000 / 10000.000 M";
    }
    void memoryLine() {
        QFETCH(quint64, avail);
        QFETCH(quint64, total);
        QFETCH(QString, locale);
        QFETCH(QString, line);
        FakePlatform fake;
        fake.systemInfo.Mem = {avail, total};
        // The locale is passed in explicitly, so the expected decimal mark does not depend on the
        // settings of the machine running the test.
        TAboutDlg box(fake.Get(), nullptr, QLocale(locale));
        QCOMPARE(box.ResourcesLabel->text(), line);
    }

    // Platform 1 gives the Windows 95 wording, 2 the Windows NT wording and kPlatformLinux the
    // Linux one; the rows with 0 and 3 get the fallback sentence.
    void osLine_data() {
        QTest::addColumn<unsigned>("platform");
        QTest::addColumn<unsigned>("major");
        QTest::addColumn<unsigned>("minor");
        QTest::addColumn<quint32>("build");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("line");
        // With no service text the line still ends in a comma and a space, so the expected string
        // keeps both.
        QTest::newRow("NT 4.0, no service pack") << 2u << 4u << 0u << quint32(1381) << "" << "Windows NT 4.0, build 1381, ";
        QTest::newRow("NT, service pack") << 2u << 5u << 1u << quint32(2600) << "Service Pack 3"
                                          << "Windows NT 5.1, build 2600, Service Pack 3";
        // The build number is printed whole, not cut to its low word: 0x040A08AE is 67766446,
        // while the low word 0x08AE alone would be 2222. The blanks around the A are kept too,
        // which leaves two spaces after the comma.
        QTest::newRow("95 family, whole build field") << 1u << 4u << 10u << quint32(0x040A08AE) << " A "
                                                      << "Windows 95 4.10, build 67766446,  A ";
        // The zero is appended as a QChar because it has to be inside the QString, with more text
        // behind it; the label must stop in front of it.
        QTest::newRow("service text up to its zero") << 2u << 4u << 0u << quint32(1381)
                                                     << QStringLiteral("Service Pack 6") + QChar(0) + "junk"
                                                     << "Windows NT 4.0, build 1381, Service Pack 6";
        // Only the service text appears after the name; the 6, 1 and 0 of the numeric fields are
        // not printed separately.
        QTest::newRow("Linux") << kPlatformLinux << 6u << 1u << quint32(0) << "6.1.0-18-amd64" << "Linux 6.1.0-18-amd64";
        QTest::newRow("unknown 0") << 0u << 4u << 0u << quint32(1) << "x" << "OS: Damnned if I know !";
        QTest::newRow("unknown 3") << 3u << 4u << 0u << quint32(1) << "x" << "OS: Damnned if I know !";
    }
    void osLine() {
        QFETCH(unsigned, platform);
        QFETCH(unsigned, major);
        QFETCH(unsigned, minor);
        QFETCH(quint32, build);
        QFETCH(QString, service);
        QFETCH(QString, line);
        FakePlatform fake;
        fake.systemInfo.Os = {platform, major, minor, build, service};
        TAboutDlg box(fake.Get());
        QCOMPARE(box.OSLabel->text(), line);
    }

    // Expected positions are design numbers passed through Scale120, not fixed pixel counts, so
    // they follow the scaling in force where the test runs.
    void layout() {
        FakePlatform fake;
        TAboutDlg box(fake.Get());
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.size(), QSize(Scale120(367), Scale120(264)));
        // Equal minimum and maximum sizes are what keep the user from resizing the box.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        // The masked value is zero only if neither hint is set, so one check covers both buttons.
        QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(box.Panel1->geometry(), Scale120(10, 10, 346, 199));
        QCOMPARE(box.ProgramIcon->geometry(), Scale120(10, 10, 128, 52));
        QCOMPARE(box.ProgramIcon->pixmap().size(), QSize(Scale120(128), Scale120(52)));
        QVERIFY(!box.ProgramIcon->toolTip().isEmpty());
        QCOMPARE(box.ProductName->text(), QStringLiteral("Wrenfold 1.0"));
        QVERIFY(box.ProductName->font().bold());
        QVERIFY(box.ProductName->alignment() & Qt::AlignRight);
        QCOMPARE(box.VersionLabel->text(), QStringLiteral("Version 0.99B"));
        QVERIFY(box.VersionLabel->alignment() & Qt::AlignRight);
        QCOMPARE(box.URLLabel->text(), kAuthorHomePage);
        QCOMPARE(box.URLLabel->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(box.URLLabel->font().bold() && box.URLLabel->font().underline());
        QCOMPARE(box.URLLabel->toolTip(),
                 QStringLiteral("Clicking on this web address will make your web browser jump there !"));
        // The product, version and link labels fit their texts; the right-aligned ones keep their
        // right edge.
        QCOMPARE(box.ProductName->geometry().right(), Scale120(152, 20, 176, 16).right());
        // In design numbers both right-aligned labels end at the same place: 152 + 176 and 246 +
        // 82 are both 328. Only the edge is compared, since the width depends on the text and
        // font.
        QCOMPARE(box.VersionLabel->geometry().right(), Scale120(246, 65, 82, 16).right());
        QCOMPARE(box.URLLabel->pos(), Scale120(10, 120, 232, 16).topLeft());
        QCOMPARE(box.ResourcesLabel->geometry(), Scale120(10, 152, 327, 16));
        QCOMPARE(box.OSLabel->geometry(), Scale120(10, 176, 327, 16));
        QCOMPARE(box.OKButton->geometry(), Scale120(137, 222, 92, 30));
        QVERIFY(box.OKButton->isDefault());
        QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
    }

    // The texts fit their fixed labels at this display's density.
    void textsAreNotClipped() {
        FakePlatform fake;
        // Multiplying before dividing keeps the fraction: this is 65432.1 MiB, and the product
        // still fits easily in 64 bits. Many digits on both sides of the slash make the line wide.
        fake.systemInfo.Mem = {65432100 * MiB / 1000, 131072 * MiB};
        fake.systemInfo.Os = {kPlatformWinNT, 10, 0, 19045, QStringLiteral("Service Pack 1")};
        TAboutDlg box(fake.Get());
        for (QLabel* label : std::initializer_list<QLabel*>{box.ProductName, box.VersionLabel, box.URLLabel,
                                                          box.ResourcesLabel, box.OSLabel}) {
            // The width is measured with the label's own font, as a bold text needs more room than
            // the same text in the default font.
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            QVERIFY2(needed <= label->width(), qPrintable(label->objectName() + ": " + QString::number(needed) +
                                                          " > " + QString::number(label->width())));
        }
    }

    void linksOpenTheirAddressesAndLeaveTheBoxOpen() {
        FakePlatform fake;
        TAboutDlg box(fake.Get());
        bool openAfterClicks = false;
        // The timer fires once exec() runs its event loop, so the clicks reach a box that is
        // already shown.
        QTimer::singleShot(0, &box, [&] {
            QTest::mouseClick(box.URLLabel, Qt::LeftButton);
            QTest::mouseClick(box.ProgramIcon, Qt::LeftButton);
            // Recorded here and verified after exec(), because a failing QVERIFY inside the lambda
            // would return only from the lambda.
            openAfterClicks = box.isVisible();
            QTest::keyClick(&box, Qt::Key_Return);  // OK is the default button
        });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        QVERIFY(openAfterClicks);
        // Comparing the whole list checks the order, link first and icon second, and that each
        // click opened exactly one address.
        QCOMPARE(fake.urlOpener.Opened, QStringList({kAuthorHomePage, kOutsideGroupPage}));
    }

    void aLongLinkCaptionIsCutTo255Characters() {
        FakePlatform fake;
        TAboutDlg box(fake.Get());
        box.URLLabel->setText(QString(300, QLatin1Char('a')));
        // The handler is called directly, so the box need not be shown. It takes the address from
        // the label's current text, here 300 characters, of which 255 are passed on.
        box.URLLabelClick();
        QCOMPARE(fake.urlOpener.Opened, QStringList(QString(255, QLatin1Char('a'))));
    }

    // Only OK, Enter and the close box close the box: it has no Cancel button, so Esc does nothing.
    void closedByOkEnterAndTheCloseBoxOnly_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("Esc on the box itself") << "Esc on the box" << false;
        QTest::newRow("OK") << "OK" << true;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("close box") << "close box" << true;
    }
    void closedByOkEnterAndTheCloseBoxOnly() {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        FakePlatform fake;
        TAboutDlg box(fake.Get());
        bool openAfter = false;
        QTimer::singleShot(0, &box, [&] {
            // Esc is sent once to the button and once to the box, because a key the button ignores
            // travels up to its parent.
            if (how == "Esc")
                QTest::keyClick(box.OKButton, Qt::Key_Escape);
            else if (how == "Esc on the box")
                QTest::keyClick(&box, Qt::Key_Escape);
            else if (how == "OK")
                QTest::mouseClick(box.OKButton, Qt::LeftButton);
            else if (how == "Enter")
                QTest::keyClick(box.OKButton, Qt::Key_Enter);
            else
                box.close();
            // Lets events posted by the key or click be handled before the visibility is read.
            QCoreApplication::processEvents();
            openAfter = box.isVisible();
            // In the Esc rows the box is still open, and without this click exec() would not
            // return.
            if (openAfter) box.OKButton->click();
        });
        box.exec();
        QCOMPARE(openAfter, !closes);
    }

    // Centred on the whole screen, each gap half of what is left with the remainder dropped. At 120
    // dpi too, in a child process told that density (offscreen reports 96 unless told otherwise).
    void centredOnTheScreen() {
        // The variable is set only for the child, so the child skips this block and does not start
        // another process. The parent goes on below after the child has passed and repeats the
        // check at its own density.
        if (qEnvironmentVariableIsEmpty("WFOLD_ABOUT_CHILD")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("QT_FONT_DPI", "120");
            // With Qt's own scaling off, the 120 dpi reaches the box as a density and is not
            // turned into a scale factor as well.
            env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
            env.insert("WFOLD_ABOUT_CHILD", "1");
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"TestAbout", "--", "centredOnTheScreen"});
            QVERIFY(child.waitForFinished(120000));
            const QByteArray out = child.readAll();
            // The child's report must contain the PASS line of this very function, which also
            // catches a run that executed nothing. On failure its merged output becomes the
            // message.
            QVERIFY2(out.contains("PASS   : wfold::test::TestAbout::centredOnTheScreen"), out.constData());
        }
        FakePlatform fake;
        TAboutDlg box(fake.Get());
        QRect frame, screen;
        QTimer::singleShot(0, &box, [&] {
            // Both rectangles are taken while the box is on the screen, before accept() hides it.
            frame = box.frameGeometry();
            screen = box.screen()->geometry();
            box.accept();
        });
        box.exec();
        // If the frame were no taller than the contents, the next comparison could not tell
        // centring by the frame from centring by the contents.
        QVERIFY(frame.height() > box.height());  // the frame is counted
        // The screen's own corner is added because a screen need not start at 0,0. Integer
        // division drops the remainder: a gap of 439 in total gives 219 above.
        QCOMPARE(frame.topLeft(), screen.topLeft() + QPoint((screen.width() - frame.width()) / 2,
                                                            (screen.height() - frame.height()) / 2));
    }

    void f1AsksForTheAboutTopic() {
        FakePlatform fake;
        TAboutDlg box(fake.Get());
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // The key goes to the focused control when there is one, as a user's would, so F1 must
        // also work from a child of the box.
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_F1);
        // The count is checked first; a mismatch ends the test before Calls[0] is read.
        QCOMPARE(fake.help.Calls.size(), 1);
        QCOMPARE(fake.help.Calls[0].File, kHelpFile);
        QCOMPARE(fake.help.Calls[0].Command, unsigned(HELP_CONTEXT));
        QCOMPARE(fake.help.Calls[0].Data, 2000ul);
        QVERIFY(box.isVisible());
    }
};
// centredOnTheScreen spells this class name in its child's arguments and in the PASS text it looks
// for, so a rename has to change both.
WFOLD_UI_TEST(TestAbout)

}  // namespace wfold::test

#include "test_about.moc"
