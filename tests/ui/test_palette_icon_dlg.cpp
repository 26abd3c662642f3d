// The Palette Icon dialog on its own: Browse takes a PNG of the row's size and shows it, refuses
// any other file with a message naming the size, Clear empties a row, Help and F1 open its topic.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/fake_platform.h"
#include "tests/ui/ui_test_registry.h"
#include "ui/palette_icon_dlg.h"

using namespace wfold;

namespace {

QString WritePng(const QString& folder, const QString& name, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 0, 255));
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

}  // namespace

class PaletteIconDialogTest : public QObject {
    Q_OBJECT
private slots:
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
                                       << "24 x 24";
        QTest::newRow("36 wrong size") << 1 << "wrong"
                                       << "36 x 36";
        QTest::newRow("48 not a PNG") << 2 << "text"
                                      << "48 x 48";
        QTest::newRow("36 gone") << 1 << "missing"
                                 << "36 x 36";
    }
    void browseTakesOnlyAPngOfTheRowsSize() {
        QFETCH(int, row);
        QFETCH(QString, fileKind);
        QFETCH(QString, mustName);
        const int sizes[] = {24, 36, 48};
        QTemporaryDir dir;
        const QString before = WritePng(dir.path(), "before.png", sizes[row]);
        QString path;
        if (fileKind == "right") path = WritePng(dir.path(), "icon.png", sizes[row]);
        if (fileKind == "wrong") path = WritePng(dir.path(), "icon.png", sizes[row] == 24 ? 48 : 24);
        if (fileKind == "text") {
            path = dir.path() + "/icon.png";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        if (fileKind == "missing") path = dir.path() + "/gone.png";

        test::FakePlatform fake;
        TPaletteIconDlg dlg(fake.Get());
        std::array<QString, 3> paths;
        paths[row] = before;
        dlg.SetPaths(paths, dir.path());
        fake.dialogs.FileAnswers.enqueue(path);
        QTest::mouseClick(dlg.BrowseBtn[row], Qt::LeftButton);

        QCOMPARE(fake.dialogs.FileDialogsShown.size(), 1);
        const FileDialogState& shown = fake.dialogs.FileDialogsShown.first();
        QCOMPARE(shown.FileName, before);
        QVERIFY(shown.Title.contains(QString("%1 x %1").arg(sizes[row])));
        QCOMPARE(shown.Filters.first().Pattern, QString("*.png"));
        if (mustName.isEmpty()) {
            QVERIFY2(fake.dialogs.Messages.isEmpty(), qPrintable(fake.dialogs.Messages.join("|")));
            QCOMPARE(dlg.Paths()[row], path);
            QCOMPARE(dlg.PathEdit[row]->text(), path);
            QCOMPARE(dlg.Preview[row]->pixmap().size(), QSize(sizes[row], sizes[row]));
        } else {
            QCOMPARE(fake.dialogs.Messages.size(), 1);
            QVERIFY2(fake.dialogs.Messages[0].contains(mustName), qPrintable(fake.dialogs.Messages[0]));
            QVERIFY(fake.dialogs.Messages[0].contains(path));
            QCOMPARE(dlg.Paths()[row], before);  // the refused file leaves the row as it was
            QCOMPARE(dlg.PathEdit[row]->text(), before);
        }
        for (int other = 0; other < 3; ++other)
            if (other != row) QCOMPARE(dlg.Paths()[other], QString());
    }

    void clearEmptiesOnlyItsRowAndCancelKeepsNothing() {
        QTemporaryDir dir;
        test::FakePlatform fake;
        TPaletteIconDlg dlg(fake.Get());
        dlg.SetPaths({WritePng(dir.path(), "a.png", 24), QString(), WritePng(dir.path(), "c.png", 48)},
                     dir.path());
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
        QVERIFY(fake.dialogs.FileDialogsShown.last().FileName.startsWith(dir.path()));
        QVERIFY(fake.dialogs.Messages.isEmpty());
    }

    void helpButtonAndF1OpenTheTopic() {
        test::FakePlatform fake;
        TPaletteIconDlg dlg(fake.Get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::mouseClick(dlg.HelpBtn, Qt::LeftButton);
        QTest::keyClick(&dlg, Qt::Key_F1);
        QCOMPARE(fake.help.Calls.size(), 2);
        for (const auto& call : fake.help.Calls) {
            QCOMPARE(call.Command, unsigned(HELP_CONTEXT));
            QCOMPARE(call.Data, static_cast<unsigned long>(TPaletteIconDlg::kHelpContext));
        }
        QVERIFY(QFile::exists(QString(":/help/topic_%1.html").arg(TPaletteIconDlg::kHelpContext)));
    }
};

WFOLD_UI_TEST(PaletteIconDialogTest)
#include "test_palette_icon_dlg.moc"
