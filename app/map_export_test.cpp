/*
 * Checks that a map exported to a file equals, pixel for pixel, the one the window shows after the
 * same moves, and that saving leaves either the whole file or nothing. The first test goes the
 * full way from command-line text through ParseCommandLine and ExportMap to a PNG read back; the
 * others call RenderMapImage and SaveMapImage directly. Window and export share the global source
 * table and RenderMode, so the order of clicks, reset and export matters.
 */
#include "app/map_export.h"

#include "app/command_line.h"
#include "app/form1.h"
#include "app/form1_fixture.h"
#include "field/field.h"
#include "render/render.h"
#include "widgets/button.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A source moved in the window: a digit key chooses the slot, then a left click on the area
// (QTest clicks the middle of the area for the point 0, 0).
struct Move
{
    int slot = 0;
    QPoint pixel;
};
Q_DECLARE_METATYPE(QList<Move>)

class MapExportTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ExportEqualsTheWindowAfterTheSameClicks_data();
    void ExportEqualsTheWindowAfterTheSameClicks();
    void EveryFormatKeepsEveryPixel_data();
    void EveryFormatKeepsEveryPixel();
    void AFailedWriteLeavesNoFile();
    void AWriteReplacesAnEarlierFileWhole();

private:
    QString Path(const char *name) const { return dir->filePath(QString::fromLatin1(name)); }

    std::unique_ptr<TForm1> form;
    // A new folder for each test.
    std::unique_ptr<QTemporaryDir> dir;
};

void MapExportTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // Needed by the tests without a window too: it resets the source table and RenderMode, from
    // which RenderMapImage draws.
    form = ShowNewForm1();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MapExportTest::cleanup()
{
    Form1 = nullptr;
    form.reset();
    dir.reset();
}

void MapExportTest::ExportEqualsTheWindowAfterTheSameClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<Move>>("moves");

    QTest::addRow("grey at start") << 1 << QSize(482, 378) << QList<Move> {};
    QTest::addRow("threshold, source 2 moved")
        << 2 << QSize(482, 378) << QList<Move> { { 2, { 330, 130 } } };
    // The moves reach the edges: (899, 119) is the last pixel of a 900 by 120 area, and (0, 1)
    // stands at the left edge because a click at (0, 0) would land in the middle.
    QTest::addRow("grey, all three moved, a wide area")
        << 1 << QSize(900, 120)
        << QList<Move> { { 1, { 0, 1 } }, { 2, { 899, 119 } }, { 3, { 450, 60 } } };
    QTest::addRow("threshold, slots 4 and 5 moved, a narrow area")
        << 2 << QSize(130, 500) << QList<Move> { { 4, { 10, 10 } }, { 5, { 100, 400 } } };
}

// The same map in a file and on the drawing area: the window is sized and clicked, the export
// gets the same size and the same sources on its command line.
void MapExportTest::ExportEqualsTheWindowAfterTheSameClicks()
{
    QFETCH(int, button);
    QFETCH(QSize, size);
    QFETCH(QList<Move>, moves);

    // The size must be settled before the first click, since a resize clears the map. The window
    // system may apply it late, so the next line waits for it.
    form->resize(size);
    QTRY_COMPARE(form->PB->size(), size);
    QStringList arguments { "fieldmap", "--export", Path("map.png"), "--map",
        button == 1 ? "grey" : "threshold", "--size",
        QString("%1x%2").arg(size.width()).arg(size.height()) };
    // Clicked before the moves, because a move redraws the map drawn last and would draw the grey
    // one if there were none. Each move is also added to the arguments, for example slot 2 at
    // (330, 130) as 2=330,130.
    QTest::mouseClick(button == 1 ? form->Button1 : form->Button2, Qt::LeftButton);
    for (const Move &move : moves) {
        QTest::keyClick(form->windowHandle(), Qt::Key(Qt::Key_0 + move.slot));
        QTest::mouseClick(form->PB, Qt::LeftButton, {}, move.pixel);
        arguments << "--source"
                  << QString("%1=%2,%3").arg(move.slot).arg(move.pixel.x()).arg(move.pixel.y());
    }
    const QImage shown = form->PB->Picture();

    // The export starts from the sources' start positions, as the program does.
    ResetProgramState();
    // With the table reset, the moves can reach the export only through the --source arguments.
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.action, CommandAction::Export);
    QCOMPARE(ExportMap(line), ExitStatus::Success);
    QCOMPARE(RenderMode, button == 1 ? MapMode::Grey : MapMode::Threshold);
    const QImage exported(Path("map.png"));
    QCOMPARE(exported.size(), size);
    // QImage's comparison also takes the pixel format into account, and the reader picks its own,
    // so the file's image is converted first.
    QCOMPARE(exported.convertToFormat(QImage::Format_RGB32), shown);
}

void MapExportTest::EveryFormatKeepsEveryPixel_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &suffix : ExportSuffixes())
        QTest::addRow("%s", qPrintable(suffix)) << "map." + suffix;
    // SaveMapImage lowers the suffix only to choose the writer; the file itself must keep the name
    // MAP.PNG.
    QTest::addRow("suffix in capitals") << "MAP.PNG";
}

void MapExportTest::EveryFormatKeepsEveryPixel()
{
    QFETCH(QString, name);
    // An odd width tests row padding: at three bytes a pixel, 61 pixels take 183 bytes, which BMP
    // fills up to 184.
    const QImage map = RenderMapImage(MapMode::Threshold, QSize(61, 47));
    QString error;
    QVERIFY2(SaveMapImage(map, dir->filePath(name), error), qPrintable(error));
    QCOMPARE(QImage(dir->filePath(name)).convertToFormat(QImage::Format_RGB32), map);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList { name });
}

void MapExportTest::AFailedWriteLeavesNoFile()
{
    const QImage map = RenderMapImage(MapMode::Grey, QSize(8, 8));
    QString error;
    QVERIFY(!SaveMapImage(map, Path("missing/map.png"), error));
    QVERIFY(!error.isEmpty());
    // Hidden entries count as well, so a leftover temporary file with a leading dot would fail the
    // test, as would a newly made "missing" folder.
    QVERIFY(QDir(dir->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // A folder in the file's place cannot be replaced: it stays, and nothing is left beside it.
    QVERIFY(QDir(dir->path()).mkdir("taken.png"));
    QVERIFY(!SaveMapImage(map, Path("taken.png"), error));
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "taken.png" });
}

void MapExportTest::AWriteReplacesAnEarlierFileWhole()
{
    QString error;
    QVERIFY(SaveMapImage(RenderMapImage(MapMode::Grey, QSize(300, 200)), Path("map.bmp"), error));
    // Differs from the first map in both mode and size, 200 pixels against 60000, so reading back
    // the earlier file cannot pass.
    const QImage smaller = RenderMapImage(MapMode::Threshold, QSize(20, 10));
    QVERIFY(SaveMapImage(smaller, Path("map.bmp"), error));
    QCOMPARE(QImage(Path("map.bmp")).convertToFormat(QImage::Format_RGB32), smaller);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList { "map.bmp" });
}

QTEST_MAIN(MapExportTest)
#include "map_export_test.moc"
