// Conversion between widget text and the core's Windows-1252 bytes.
#include <QTest>

#include "tests/ui/ui_test_registry.h"
#include "ui/platform/text.h"

using namespace wfold;

// Checks ToAnsi and FromAnsi with QtTest: a data table pairs widget texts with the exact bytes
// expected, and a second test sends byte values out and back.
class TestTextConversion : public QObject {
    Q_OBJECT
private slots:
    void toAnsi_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QString("TFoo = 1;") << QByteArray("TFoo = 1;");
        QTest::newRow("copyright sign") << QString::fromUtf8("Copyright \u00A9 2001") << QByteArray("Copyright \xA9 2001");
        QTest::newRow("latin-1 letters") << QString::fromUtf8("\u00E9\u00FF") << QByteArray("\xE9\xFF");
        // These four lie in 0x80 to 0x9F, where Windows-1252 departs from Latin-1: U+20AC must
        // become 0x80.
        QTest::newRow("euro and quotes") << QString::fromUtf8("\u20AC\u201C\u201D\u2122") << QByteArray("\x80\x93\x94\x99");
        QTest::newRow("not in the code page") << QString::fromUtf8("\u03A9x") << QByteArray("?x");
        QTest::newRow("outside the basic plane is one character")
            << QString::fromUtf8("a\U0001F600b") << QByteArray("a?b");
    }
    void toAnsi() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(ToAnsi(text)), bytes);
    }

    void everyByteSurvivesARoundTrip() {
        std::string all;
        // Covers 0x81 too, which Windows-1252 leaves unassigned.
        for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
        QCOMPARE(ToAnsi(FromAnsi(all)), all);
    }
};

WFOLD_UI_TEST(TestTextConversion)
#include "test_text.moc"
