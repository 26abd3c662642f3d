// The Palette Icon dialog on its own: Browse takes a PNG of the row's size and shows it, refuses
// any other file with a message naming the size, Clear empties a row, Help and F1 open its topic.
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "icons/palette_icon.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/palette_icon_dlg.h"

using namespace wfold;

namespace {

// Writes a solid opaque square PNG and returns its full path. The fill is needed because QImage
// leaves the pixels of a new image uninitialised. Size is what the dialog judges a picture by
// here, so the colour carries no meaning.
QString WritePng(const QString& folder, const QString& name, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 0, 255));
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

}  // namespace

// The dialog asks for a file through the platform's dialogs, which the fake answers from a queue.
// A test therefore enqueues an answer before the click that consumes it, then reads what the fake
// recorded: file dialogs shown, messages and help calls. The first tests drive the dialog alone;
// the last two reach it through the main window's menu and follow the icon into the written files.
class PaletteIconDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The row column is the index into the dialog's arrays: 0, 1 and 2 stand for 24, 36 and 48
    // pixels. Three kinds of refusal are covered: a PNG of another size, a file that is no picture
    // and a path where nothing exists.
    void browseTakesOnlyAPngOfTheRowsSize_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("fileKind");  // "right", "wrong", "text", "missing"
        QTest::addColumn<QString>("mustName");  // in the message; empty: accepted
        QTest::newRow("24 taken") << 0 << "right"
                                  << "";
        QTest::newRow("36 taken") << 1 << "right"
                                  << "";
        QTest::newRow("48 taken") << 2 << "right"
                                  << "";
        QTest::newRow("24 wrong size") << 0 << "wrong"
                                       << "24 \u00d7 24";
        QTest::newRow("36 wrong size") << 1 << "wrong"
                                       << "36 \u00d7 36";
        QTest::newRow("48 not a PNG") << 2 << "text"
                                      << "48 \u00d7 48";
        QTest::newRow("36 gone") << 1 << "missing"
                                 << "36 \u00d7 36";
    }
    // The row holds a valid picture before Browse is clicked. Without it a refusal that wrongly
    // emptied the row would look the same as one that left it alone.
    void browseTakesOnlyAPngOfTheRowsSize() {
        QFETCH(int, row);
        QFETCH(QString, fileKind);
        QFETCH(QString, mustName);
        // This order must match the rows of the dialog, since the same index picks both the size
        // and the button.
        const int sizes[] = {24, 36, 48};
        QTemporaryDir dir;
        const QString before = WritePng(dir.path(), "before.png", sizes[row]);
        QString path;
        if (fileKind == "right") path = WritePng(dir.path(), "icon.png", sizes[row]);
        // The wrong picture has a size that another row would accept: row 0 gets 48 pixels, row 1
        // gets 24. A check against any of the three sizes instead of the row's own would let it
        // through and fail here.
        if (fileKind == "wrong") path = WritePng(dir.path(), "icon.png", sizes[row] == 24 ? 48 : 24);
        // The name ends in .png, so the refusal has to come from the contents. The file object
        // goes out of scope with this block, which flushes the text to disk before the dialog
        // looks at it.
        if (fileKind == "text") {
            path = dir.path() + "/icon.png";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        if (fileKind == "missing") path = dir.path() + "/gone.png";

        test::FakePlatform fake;
        TPaletteIconDlg dlg(fake.Get());
        // The other two entries stay empty, which the loop at the end relies on.
        std::array<QString, 3> paths;
        paths[row] = before;
        dlg.SetPaths(paths, dir.path());
        // The answer has to be waiting before the click, because the click runs the whole Browse
        // handler, file dialog and checks included, before it returns.
        fake.dialogs.FileAnswers.enqueue(path);
        QTest::mouseClick(dlg.BrowseBtn[row], Qt::LeftButton);

        // One dialog even for a refused file: after its message Browse does not ask again.
        QCOMPARE(fake.dialogs.FileDialogsShown.size(), 1);
        const FileDialogState& shown = fake.dialogs.FileDialogsShown.first();
        // Browse starts from the file that the row already holds.
        QCOMPARE(shown.FileName, before);
        // Both places are filled by one arg call, so row 0 looks for "24 x 24". The title uses the
        // letter x, while the message uses the multiplication sign.
        QVERIFY(shown.Title.contains(QString("%1 x %1").arg(sizes[row])));
        QCOMPARE(shown.Filters.first().Pattern, QString("*.png"));
        // An empty mustName marks the rows whose file must be accepted. The messages are joined
        // into the failure text so that an unexpected refusal explains itself.
        if (mustName.isEmpty()) {
            QVERIFY2(fake.dialogs.Messages.isEmpty(), qPrintable(fake.dialogs.Messages.join("|")));
            QCOMPARE(dlg.Paths()[row], path);
            QCOMPARE(dlg.PathEdit[row]->text(), path);
            // The preview shows the picture at its own size, not scaled to some common one.
            QCOMPARE(dlg.Preview[row]->pixmap().size(), QSize(sizes[row], sizes[row]));
        } else {
            QCOMPARE(fake.dialogs.Messages.size(), 1);
            QVERIFY2(fake.dialogs.Messages[0].contains(mustName), qPrintable(fake.dialogs.Messages[0]));
            // The message names the refused file as well as the size that was wanted.
            QVERIFY(fake.dialogs.Messages[0].contains(path));
            QCOMPARE(dlg.Paths()[row], before);  // the refused file leaves the row as it was
            QCOMPARE(dlg.PathEdit[row]->text(), before);
        }
        for (int other = 0; other < 3; ++other)
            if (other != row) QCOMPARE(dlg.Paths()[other], QString());
    }

    // A pipe or a device is refused by what it is, without a read that would wait or never end.
    void browseRefusesAFifoAndDevZeroAtOnce() {
        // QTemporaryDir creates the last folder of its template but not the parents, so the work
        // folder has to exist first.
        QDir().mkpath(WFOLD_TEST_WORK);
        QTemporaryDir dir(WFOLD_TEST_WORK "/icon-XXXXXX");
        const QString fifo = dir.path() + "/pipe.png";
        // mkfifo takes the name as bytes, hence encodeName. The pipe is named like a PNG, so its
        // extension gives no ground for the refusal.
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // A fresh fake and dialog for each path keep the message count at one and the row empty at
        // the start.
        for (const QString& path : {fifo, QString("/dev/zero")}) {
            test::FakePlatform fake;
            TPaletteIconDlg dlg(fake.Get());
            fake.dialogs.FileAnswers.enqueue(path);
            QElapsedTimer clock;
            clock.start();
            // The click returns when the handler is done, so the elapsed time covers the whole
            // refusal.
            QTest::mouseClick(dlg.BrowseBtn[0], Qt::LeftButton);
            QVERIFY2(clock.elapsed() < 2000, qPrintable(path));
            QCOMPARE(fake.dialogs.Messages.size(), 1);
            // The whole text is compared, since the reason must be the kind of file and not a
            // failed read or a bad picture. Row 0 was clicked, so the size named is 24.
            QCOMPARE(fake.dialogs.Messages[0],
                     path + ":\nis not a regular file. The palette icon of this size must be a PNG image of 24 "
                            "\u00d7 24 pixels.");
            QCOMPARE(dlg.Paths()[0], QString());
        }
    }

    // Rows 0 and 2 start with pictures and row 1 empty, so one dialog shows both states of the
    // Clear button, the clearing of one row beside a filled one, and a Browse from an empty row.
    void clearEmptiesOnlyItsRowAndCancelKeepsNothing() {
        QTemporaryDir dir;
        test::FakePlatform fake;
        TPaletteIconDlg dlg(fake.Get());
        dlg.SetPaths({WritePng(dir.path(), "a.png", 24), QString(), WritePng(dir.path(), "c.png", 48)},
                     dir.path());
        // A Clear button is enabled exactly while its row holds a path: row 0 does, row 1 does
        // not, and row 2 loses it after the click below.
        QVERIFY(dlg.ClearBtn[0]->isEnabled());
        QVERIFY(!dlg.ClearBtn[1]->isEnabled());
        QCOMPARE(dlg.Preview[2]->pixmap().size(), QSize(48, 48));
        QTest::mouseClick(dlg.ClearBtn[2], Qt::LeftButton);
        QCOMPARE(dlg.Paths()[2], QString());
        QCOMPARE(dlg.PathEdit[2]->text(), QString());
        QVERIFY(dlg.Preview[2]->pixmap().isNull());
        QVERIFY(!dlg.ClearBtn[2]->isEnabled());
        QCOMPARE(dlg.Paths()[0], dir.path() + "/a.png");
        // A cancelled Browse changes nothing and shows no message.
        fake.dialogs.FileAnswers.enqueue(std::nullopt);
        QTest::mouseClick(dlg.BrowseBtn[1], Qt::LeftButton);
        QCOMPARE(dlg.Paths()[1], QString());
        // Row 1 has no file to start from, so the suggested name lies in the folder given to
        // SetPaths as its second argument.
        QVERIFY(fake.dialogs.FileDialogsShown.last().FileName.startsWith(dir.path()));
        QVERIFY(fake.dialogs.Messages.isEmpty());
    }

    void helpButtonAndF1OpenTheTopic() {
        test::FakePlatform fake;
        TPaletteIconDlg dlg(fake.Get());
        dlg.show();
        // Keyboard input belongs to the active window, so the test waits for activation before it
        // presses F1.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::mouseClick(dlg.HelpBtn, Qt::LeftButton);
        QTest::keyClick(&dlg, Qt::Key_F1);
        QCOMPARE(fake.help.Calls.size(), 2);
        // The button and the key must give the same request, so both recorded calls are held to
        // one command and one topic.
        for (const auto& call : fake.help.Calls) {
            QCOMPARE(call.Command, unsigned(HELP_CONTEXT));
            QCOMPARE(call.Data, static_cast<unsigned long>(TPaletteIconDlg::kHelpContext));
        }
        // The topic number must also have a page among the resources, or the request would have
        // nothing of its own to show.
        QVERIFY(QFile::exists(QString(":/help/topic_%1.html").arg(TPaletteIconDlg::kHelpContext)));
    }

    // Through the window: Edit > Palette Icon, Browse a 24-pixel PNG, OK; Generate Code brings the
    // icon file in and Save Code As writes it beside the unit. Clearing the icon again gives the
    // unit and files of a component without one.
    void windowWritesTheIconFileBesideTheUnit() {
        QTemporaryDir dir;
        const QString png = WritePng(dir.path(), "gauge24.png", 24);
        test::Window w;
        QVERIFY(w.Open());
        test::TypeInto(w.form->ComponentNameEdit, "TGaugePanel");
        // Opens the dialog from the menu, lets act work in it and presses OK. The menu call does
        // not come back while the modal dialog is open, so the work is queued on a timer first and
        // runs inside the dialog's own event loop.
        auto runDialog = [&](std::function<void(TPaletteIconDlg*)> act) {
            bool seen = false;
            QTimer::singleShot(0, [&] {
                auto* dlg = qobject_cast<TPaletteIconDlg*>(QApplication::activeModalWidget());
                // The timer fires once. If another widget is the active modal one at that moment,
                // seen stays false and the wait at the end of the lambda fails the test.
                if (!dlg) return;
                seen = true;
                act(dlg);
                // OK ends the modal loop, which lets the menu call return. It also hands the
                // dialog's paths to the description checked below.
                QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            });
            test::ChooseMenu(w.form->MainMenu1, w.form->EditMenu, w.form->PaletteIconMenuItem);
            QTRY_VERIFY(seen);
        };
        runDialog([&](TPaletteIconDlg* dlg) {
            w.fake.dialogs.FileAnswers.enqueue(png);
            QTest::mouseClick(dlg->BrowseBtn[0], Qt::LeftButton);
        });
        // The description keeps the path as encoded bytes in a std::string, so it is decoded as a
        // file name before the comparison with the QString.
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(w.form->Description.Icon.Path24)), png);
        w.form->GenerateCodeMenuItem->trigger();
        // In a Delphi resource directive the star stands for the unit's own base name. The
        // resource file must therefore be called GaugePanel.dcr when the unit is saved as
        // GaugePanel.pas. The directive sits between the implementation keyword and the first type
        // section.
        QVERIFY(w.form->CodeMemo->toPlainText().contains("implementation\n\n{$R *.dcr}\n\ntype"));
        const QString unit = dir.path() + "/GaugePanel.pas";
        w.fake.dialogs.FileAnswers.enqueue(unit);
        w.form->SaveCodeAsMenuItem->trigger();
        QVERIFY2(w.fake.dialogs.Messages.isEmpty(), qPrintable(w.fake.dialogs.Messages.join("|")));
        QVERIFY(QFile::exists(unit));
        QFile dcr(dir.path() + "/GaugePanel.dcr");
        QVERIFY(dcr.open(QIODevice::ReadOnly));
        QVERIFY(dcr.readAll().contains(QByteArray("T\0G\0A\0U\0G\0E\0P\0A\0N\0E\0L\0\0\0", 26)));

        // A second pass through the same dialog, now starting from the icon just set. Row 0 was
        // the one filled, so clearing it leaves the description without an icon.
        runDialog([](TPaletteIconDlg* dlg) { QTest::mouseClick(dlg->ClearBtn[0], Qt::LeftButton); });
        QVERIFY(w.form->Description.Icon.Empty());
        w.form->GenerateCodeMenuItem->trigger();
        QVERIFY(!w.form->CodeMemo->toPlainText().contains("{$R"));
        // A new base name is used because GaugePanel.dcr from the first save is still in the
        // folder. Plain.dcr can exist only if this save wrote it.
        const QString plain = dir.path() + "/Plain.pas";
        w.fake.dialogs.FileAnswers.enqueue(plain);
        w.form->SaveCodeAsMenuItem->trigger();
        QVERIFY(QFile::exists(plain));
        QVERIFY(!QFile::exists(dir.path() + "/Plain.dcr"));
    }

    // The icon set in the dialog is the description's: Save keeps it in the component file (paths
    // relative to the file's folder), Open in a fresh window shows it in the dialog again and
    // Save Code As for Lazarus writes the .res into design/ beside the unit, which the design-time
    // package there lists. New
    // forgets it.
    void iconTravelsThroughTheComponentFile() {
        QTemporaryDir dir;
        // The pictures go into a subfolder so that a relative path can be told from a bare file
        // name: the component file must say icons/gp24.png.
        QVERIFY(QDir(dir.path()).mkdir("icons"));
        const QString png24 = WritePng(dir.path() + "/icons", "gp24.png", 24);
        // The 36-pixel row is left empty all the way through, so the gap between the two pictures
        // has to survive saving, opening and the resource file.
        const QString png48 = WritePng(dir.path() + "/icons", "gp48.png", 48);
        const QString cpt = dir.path() + "/gauge.cpt";
        {
            // The first window lives in its own block and is gone before the second opens. What
            // the second one shows can then come from the component file alone.
            test::Window w;
            QVERIFY(w.Open());
            test::TypeInto(w.form->ComponentNameEdit, "TGaugePanel");
            w.NewProperty("Value");
            bool seen = false;
            // Queued before the menu call, which blocks until the dialog closes. Each answer is
            // enqueued right before its Browse click, so the 24-pixel file goes to row 0 and the
            // 48-pixel file to row 2.
            QTimer::singleShot(0, [&] {
                auto* dlg = qobject_cast<TPaletteIconDlg*>(QApplication::activeModalWidget());
                if (!dlg) return;
                seen = true;
                w.fake.dialogs.FileAnswers.enqueue(png24);
                QTest::mouseClick(dlg->BrowseBtn[0], Qt::LeftButton);
                w.fake.dialogs.FileAnswers.enqueue(png48);
                QTest::mouseClick(dlg->BrowseBtn[2], Qt::LeftButton);
                QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            });
            test::ChooseMenu(w.form->MainMenu1, w.form->EditMenu, w.form->PaletteIconMenuItem);
            QTRY_VERIFY(seen);
            w.form->GenerateCodeMenuItem->trigger();  // which makes Save available
            w.fake.dialogs.FileAnswers.enqueue(cpt);
            w.form->SaveMenuItem->trigger();
            QVERIFY2(w.fake.dialogs.Messages.isEmpty(), qPrintable(w.fake.dialogs.Messages.join("|")));
        }
        QFile file(cpt);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The icon section follows the [End] line, with CRLF line ends and forward slashes. A size
        // without a picture gets no line, so there is no 36= entry.
        QVERIFY(file.readAll().endsWith("[End]\r\n[Icon]\r\n24=icons/gp24.png\r\n48=icons/gp48.png\r\n"));

        test::Window w;
        QVERIFY(w.Open());
        w.fake.dialogs.FileAnswers.enqueue(cpt);
        w.form->OpenMenuItem->trigger();
        QVERIFY2(w.fake.dialogs.Messages.isEmpty(), qPrintable(w.fake.dialogs.Messages.join("|")));
        // Filled by the timer below while the dialog is open, because its edits can no longer be
        // counted on once it closes. Cancel then leaves the opened description as it was.
        std::array<QString, 3> shown;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TPaletteIconDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            for (int i = 0; i < 3; ++i) shown[i] = dlg->PathEdit[i]->text();
            QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
        });
        test::ChooseMenu(w.form->MainMenu1, w.form->EditMenu, w.form->PaletteIconMenuItem);
        // The relative paths in the file come back as absolute ones, resolved against the
        // component file's folder. Waiting for the first entry is enough, as the lambda fills all
        // three together.
        QTRY_COMPARE(shown[0], png24);
        QCOMPARE(shown[1], QString());
        QCOMPARE(shown[2], png48);

        w.form->TargetMenuItem(Target::Lazarus)->trigger();
        w.form->GenerateCodeMenuItem->trigger();
        // For Lazarus the component unit itself does not mention the icon. The directive belongs
        // to the registration unit, checked below.
        QVERIFY(!w.form->CodeMemo->toPlainText().contains("gaugepanel_icon"));
        const QString unit = dir.path() + "/GaugePanel.pas";
        w.fake.dialogs.FileAnswers.enqueue(unit);
        w.form->SaveCodeAsMenuItem->trigger();
        // The registration unit links the icon's resource file beside it.
        QFile reg(dir.path() + "/design/GaugePanelReg.pas");
        QVERIFY(reg.open(QIODevice::ReadOnly));
        QVERIFY(reg.readAll().contains("implementation\r\n\r\n{$R gaugepanel_icon.res}\r\n"));
        QFile res(dir.path() + "/design/gaugepanel_icon.res");
        QVERIFY(res.open(QIODevice::ReadOnly));
        // A file that cannot be opened gives an empty string, which then shows up as a mismatch in
        // the comparison.
        auto bytesOf = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
        };
        // Same order as the dialog's rows, with an empty string for the missing 36-pixel picture.
        // The expected bytes come from the program's own LazarusIconResource, so this checks that
        // the right pictures and class name reach it, not the resource format itself.
        const std::array<std::string, 3> given = {bytesOf(png24), "", bytesOf(png48)};
        QCOMPARE(res.readAll().toStdString(), LazarusIconResource("TGaugePanel", PaletteIconImages{given}));

        w.fake.dialogs.FileAnswers.enqueue(dir.path() + "/gaugepanelpkg.lpk");
        w.form->SaveLazarusPackageAsMenuItem->trigger();
        QVERIFY2(w.fake.dialogs.Messages.isEmpty(), qPrintable(w.fake.dialogs.Messages.join("|")));
        QVERIFY(QFile::exists(dir.path() + "/gaugepanelpkg.lpk"));
        // The design-time package gets the name of the saved one plus _dsgn and goes into the
        // design folder, next to the registration unit and the resource.
        QFile lpk(dir.path() + "/design/gaugepanelpkg_dsgn.lpk");
        QVERIFY(lpk.open(QIODevice::ReadOnly));
        // The file names carry no folder, since the package lies beside the files. The count of 2
        // must agree with the items: the registration unit and the resource, which is listed as
        // Binary and has no unit name.
        QVERIFY(
            lpk.readAll().contains("<Files Count=\"2\">\r\n"
                                   "      <Item1>\r\n"
                                   "        <Filename Value=\"GaugePanelReg.pas\"/>\r\n"
                                   "        <HasRegisterProc Value=\"True\"/>\r\n"
                                   "        <UnitName Value=\"GaugePanelReg\"/>\r\n"
                                   "      </Item1>\r\n"
                                   "      <Item2>\r\n"
                                   "        <Filename Value=\"gaugepanel_icon.res\"/>\r\n"
                                   "        <Type Value=\"Binary\"/>\r\n"
                                   "      </Item2>\r\n"
                                   "    </Files>\r\n"));

        // The icon is part of the description, so starting a new component must drop it with the
        // rest.
        w.form->NewMenuItem->trigger();
        QVERIFY(w.form->Description.Icon.Empty());
    }
};

WFOLD_UI_TEST(PaletteIconDialogTest)
#include "test_palette_icon_dlg.moc"
