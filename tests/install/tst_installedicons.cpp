#include "tray/trayicons.h"

#include <QImage>
#include <QTest>

// The icon files installed into the icon theme are the program's own drawing: a change of the drawing
// without exporting the files again (tools/exporticons.cpp) shows here.
class TestInstalledIcons : public QObject {
    Q_OBJECT
private slots:
    void eachSizeIsTheDrawing_data() {
        QTest::addColumn<int>("size");
        for (const int size : IlvaneIcons::InstalledSizes)
            QTest::addRow("%dx%d", size, size) << size;
    }
    void eachSizeIsTheDrawing() {
        QFETCH(int, size);
        const QString file =
            QStringLiteral(ILVANE_ICONS "/hicolor/%1x%1/apps/com.dorvak.Ilvane.png").arg(size);
        const QImage installed = QImage(file).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!installed.isNull(), qPrintable(file));
        const QImage drawn =
            IlvaneIcons::active().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(installed.size(), QSize(size, size));
        QCOMPARE(drawn.size(), installed.size());

        // Antialiasing may differ by a few levels between Qt versions; a changed drawing differs by far more.
        int worst = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = installed.pixel(x, y), b = drawn.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        QVERIFY2(worst <= 24, qPrintable(QStringLiteral("a pixel differs by %1 levels").arg(worst)));
    }
};

QTEST_MAIN(TestInstalledIcons)
#include "tst_installedicons.moc"
