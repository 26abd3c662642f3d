// wfold FILE.cpt through the real window: the file named on the command line is opened as File >
// Open opens the file the user chose, and refused as the open dialog refuses a name that is not
// an existing file. The reading of the arguments themselves is checked here as a table; the real
// binary's answers and exit codes are tests/app/test_wfold.sh's.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/command_line.h"

using namespace wfold;
using namespace wfold::test;

namespace {

// Everything of the window that Open sets or leaves, as one comparable text.
QStringList Observed(const TWfoldForm& w, const FakeDialogs& dialogs) {
    QStringList s;
    s << "caption " + Caption(w)
      << "header " + w.ComponentNameEdit->text() + "|" + w.AncestorComboBox->currentText() + "|" +
             w.PaletteEdit->text();
    s << "open " + w.OpenDialog.FileName << "save " + w.SaveDialog.FileName
      << "code " + w.SaveCodeAsDialog.FileName;
    s << "properties " + Items(w.PropertyComboBox).join(',') + " @" + w.PropertyComboBox->currentText();
    s << "types " + Items(w.TypeComboBox).join(',') + " @" + w.TypeComboBox->currentText();
    s << QStringLiteral("menus %1%2%3")
             .arg(w.SaveMenuItem->isEnabled())
             .arg(w.SaveAsMenuItem->isEnabled())
             .arg(w.CopyMenuItem->isEnabled());
    s << QStringLiteral("panel %1 default %2").arg(w.DefaultEdit->isEnabled()).arg(w.DefaultEdit->text());
    s << "messages " + dialogs.Messages.join('|');
    return s;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
    Window w;
    QTemporaryDir dir;
    QString savedCwd;

private slots:
    void init() {
        QVERIFY(dir.isValid());
        savedCwd = QDir::currentPath();
        QVERIFY(w.Open());
    }
    void cleanup() {
        w.Reset();
        QDir::setCurrent(savedCwd);
    }

    void arguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << QStringList{} << int(CommandLine::Run) << QString();
        QTest::newRow("file") << QStringList{"Box.cpt"} << int(CommandLine::Run) << QString("Box.cpt");
        QTest::newRow("help") << QStringList{"--help"} << int(CommandLine::ShowHelp) << QString();
        QTest::newRow("-h") << QStringList{"-h"} << int(CommandLine::ShowHelp) << QString();
        QTest::newRow("help after a file")
            << QStringList{"a.cpt", "--help"} << int(CommandLine::ShowHelp) << QString();
        QTest::newRow("version") << QStringList{"--version"} << int(CommandLine::ShowVersion) << QString();
        QTest::newRow("-- then a dash file")
            << QStringList{"--", "-x.cpt"} << int(CommandLine::Run) << QString("-x.cpt");
        QTest::newRow("lone dash is a name") << QStringList{"-"} << int(CommandLine::Run) << QString("-");
        QTest::newRow("unknown long option")
            << QStringList{"--author", "A"} << int(CommandLine::UsageError) << QString();
        QTest::newRow("unknown short option")
            << QStringList{"-x"} << int(CommandLine::UsageError) << QString();
        QTest::newRow("Qt's own option")
            << QStringList{"-platform", "xcb"} << int(CommandLine::UsageError) << QString();
        QTest::newRow("two files") << QStringList{"a.cpt", "b.cpt"} << int(CommandLine::UsageError)
                                   << QString();
        QTest::newRow("empty name") << QStringList{""} << int(CommandLine::UsageError) << QString();
    }
    void arguments() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, file);
        const CommandLine c = ParseCommandLine(args);
        QCOMPARE(int(c.action), action);
        QCOMPARE(c.file, file);
        QCOMPARE(c.error.isEmpty(), action != CommandLine::UsageError);
    }

    // The same file through File > Open in one window and through the command line in another
    // leaves both windows alike, whatever the file holds; a relative name is taken from the
    // working folder.
    void sameAsOpen_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("good") << kBoxFile;
        QTest::newRow("refused") << QByteArray("[Wrenfold 2.0]\r\nTOther\r\n");
        QTest::newRow("cut off after its types") << kBoxFile.left(kBoxFile.indexOf("\r\n\r\n[Prop"));
        QTest::newRow("empty") << QByteArray();
    }
    void sameAsOpen() {
        QFETCH(QByteArray, bytes);
        const QString box = QDir(dir.path()).filePath("Box.cpt");
        WriteBytes(box, bytes);

        w.fake.dialogs.FileAnswers.enqueue(box);
        w->OpenMenuItem->trigger();
        const QStringList byMenu = Observed(*w.form, w.fake.dialogs);
        w.Reset();
        QVERIFY(w.Open());

        QVERIFY(QDir(dir.path()).mkpath("sub") && QDir::setCurrent(dir.path()));
        OpenFromCommandLine(*w.form, "./sub/../Box.cpt");
        QCOMPARE(w.fake.dialogs.FileDialogsShown.size(), 0);  // no dialog: the file is chosen already
        QCOMPARE(Observed(*w.form, w.fake.dialogs), byMenu);
    }

    void goodFileIsOpened() {
        const QString box = QDir(dir.path()).filePath("Box.cpt");
        WriteBytes(box, kBoxFile);
        OpenFromCommandLine(*w.form, box);
        QCOMPARE(Caption(*w.form), "Wfold - " + box);
        QCOMPARE(w->ComponentNameEdit->text(), QString("TFruitBox"));
        QCOMPARE(Items(w->PropertyComboBox), (QStringList{"Fruit", "Size"}));
        QVERIFY(w->SaveMenuItem->isEnabled() && w->DefaultEdit->isEnabled());
        QCOMPARE(w->DefaultEdit->text(), QString("10"));
        QCOMPARE(w.fake.dialogs.Messages, QStringList());
        // Save writes back to that file without a dialog, byte for byte.
        QFile::remove(box);
        w->SaveMenuItem->trigger();
        QFile saved(box);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), kBoxFile);
    }

    void refusedFileIsReported() {
        const QString other = QDir(dir.path()).filePath("notes.cpt");
        WriteBytes(other, "[Wrenfold 2.0]\r\nTOther\r\n");
        OpenFromCommandLine(*w.form, other);
        QCOMPARE(w.fake.dialogs.Messages, QStringList{"This is not one of my files !"});
        // Refused at its first line, as Open refuses it: the window stays as start-up left it.
        QCOMPARE(Caption(*w.form), QString("Wrenfold 1.0"));
        QCOMPARE(w->SaveDialog.FileName, QString());
        QCOMPARE(w->ComponentNameEdit->text(), QString("TYourComponent"));
        QVERIFY(!w->SaveMenuItem->isEnabled());
        QVERIFY(!w->DefaultEdit->isEnabled());

        // A file cut off after its types: what was read stays, with Open's message.
        const QString cut = QDir(dir.path()).filePath("cut.cpt");
        WriteBytes(cut, kBoxFile.left(kBoxFile.indexOf("\r\n\r\n[Prop")));
        w.fake.dialogs.Messages.clear();
        OpenFromCommandLine(*w.form, cut);
        QCOMPARE(w.fake.dialogs.Messages, QStringList{"Sorry - something went badly wrong !"});
        QCOMPARE(Caption(*w.form), "Wfold - " + cut);
        QCOMPARE(w->ComponentNameEdit->text(), QString("TFruitBox"));
        QCOMPARE(w.D().NewTypeList.Count(), std::size_t(2));  // TFruit and TSpot
    }

    void missingFileLeavesTheWindowAsItWas_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "nowhere.cpt";
        QTest::newRow("a folder") << ".";
    }
    void missingFileLeavesTheWindowAsItWas() {
        QFETCH(QString, name);
        QVERIFY(QDir::setCurrent(dir.path()));
        const QStringList before = Observed(*w.form, w.fake.dialogs);
        OpenFromCommandLine(*w.form, name);
        QCOMPARE(w.fake.dialogs.Messages,
                 QStringList{name + "\nFile not found.\nPlease verify the correct file name was given."});
        w.fake.dialogs.Messages.clear();
        QCOMPARE(Observed(*w.form, w.fake.dialogs), before);
        QCOMPARE(Caption(*w.form), QString("Wrenfold 1.0"));
        QVERIFY(!w->SaveMenuItem->isEnabled());
    }
};

WFOLD_UI_TEST(TestCommandLine)
#include "test_command_line.moc"
