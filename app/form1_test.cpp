/*
 * Drives a real TForm1 with simulated keys, clicks and resizes and checks the caption, the focus,
 * the globals SelectedSource, SourceX, SourceY and RenderMode, and the pixels of PB's picture.
 * QTest calls init before and cleanup after each test row, so each row starts from reset globals
 * and a new active window. Whole maps are checked against a fresh render of the same source table,
 * while a few fixed pixels pin the colours themselves. The last two tests look at what the widget
 * paints, where the device scale matters, and not only at the stored picture.
 */
#include "app/form1.h"

#include "app/form1_fixture.h"
#include "field/field.h"
#include "render/memory_surface.h"
#include "render/render.h"
#include "widgets/button.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <memory>

#include <sys/resource.h>

Q_DECLARE_METATYPE(TMouseButton)

class Form1Test : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void StartsWithTheStoredLayout();
    void ButtonsDrawTheirMaps_data();
    void ButtonsDrawTheirMaps();
    void EnterDrawsTheGreyMapAndKeepsTheCaption();
    void NavigationKeysMoveTheFocusAndKeepTheCaption_data();
    void NavigationKeysMoveTheFocusAndKeepTheCaption();
    void ResizeClearsTheMapUntilTheNextRender();

    void KeysChooseTheSource_data();
    void KeysChooseTheSource();
    void DigitZeroKeepsTheChoice();
    void SpaceShowsTheChoiceThenDraws();
    void PressesBeforeAnyDigitDoNothing();
    void PressMovesTheChosenSourceAndRedrawsTheLastMap_data();
    void PressMovesTheChosenSourceAndRedrawsTheLastMap();
    void Slots6To9MoveNothing();
    void EveryPressOfTheAreaMovesAndRedrawsOnce_data();
    void EveryPressOfTheAreaMovesAndRedrawsOnce();
    void MoveLeavesTheFocusWhereItWas();
    void EightKAreaRendersAndRepaints();
    void PaintsOneFieldPixelPerLogicalPixel();

private:
    // Where the picture on PB differs from a fresh render of the source table in this mode,
    // or an empty string.
    QString DifferenceFromRender(MapMode mode) const
    {
        // The leading :: is needed: inside the class the member hides the fixture's function of
        // the same name, and an unqualified call would not match its parameters.
        return ::DifferenceFromRender(form->PB->Picture(), mode);
    }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QRgb Shown(int x, int y) const { return form->PB->Picture().pixel(x, y); }
    QRgb Background() const { return form->palette().color(QPalette::Window).rgb(); }

    std::unique_ptr<TForm1> form;
};

void Form1Test::init()
{
    form = ShowNewForm1();
    // Key tests send their keys to the window, which passes them to its focused button; that needs
    // an active window.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void Form1Test::cleanup()
{
    // Cleared before the window goes, so that Form1 never points at a destroyed form, not even
    // while the destructor runs.
    Form1 = nullptr;
    form.reset();
}

void Form1Test::StartsWithTheStoredLayout()
{
    QCOMPARE(form->Caption(), QString("Form1"));
    QCOMPARE(form->size(), QSize(482, 378));
    QCOMPARE(form->Button1->text(), QString("Button1"));
    QCOMPARE(form->Button1->geometry(), QRect(48, 16, 75, 25));
    QCOMPARE(form->Button2->text(), QString("Button2"));
    QCOMPARE(form->Button2->geometry(), QRect(144, 16, 75, 25));
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    QCOMPARE(form->PB->geometry(), QRect(0, 0, 482, 378));
    const QImage blank = form->PB->Picture();
    QCOMPARE(blank.size(), QSize(482, 378));
    QCOMPARE(blank.pixel(0, 0), Background());
    QCOMPARE(blank.pixel(481, 377), Background());
    QCOMPARE(RenderMode, MapMode::NoMap);
}

void Form1Test::ButtonsDrawTheirMaps_data()
{
    QTest::addColumn<int>("button");
    QTest::addRow("Button1 draws the grey map") << 1;
    QTest::addRow("Button2 draws the threshold map") << 2;
}

void Form1Test::ButtonsDrawTheirMaps()
{
    QFETCH(int, button);

    // The whole drawing area shows the map of the button's mode, markers included.
    QTest::mouseClick(button == 1 ? form->Button1 : form->Button2, Qt::LeftButton);
    const MapMode mode = button == 1 ? MapMode::Grey : MapMode::Threshold;
    // An empty string means that no pixel differs. The comparison puts RenderMode back after its
    // own render, so the check below still sees the mode the click set.
    QCOMPARE(DifferenceFromRender(mode), QString());
    QCOMPARE(RenderMode, mode);
    QCOMPARE(form->Caption(), QString("Form1"));
}

void Form1Test::EnterDrawsTheGreyMapAndKeepsTheCaption()
{
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    QCOMPARE(RenderMode, MapMode::Grey);
    // A level is drawn as 255 - level, and this corner has level 69: 255 - 69 = 186.
    // EightKAreaRendersAndRepaints expects the same level here on a larger area.
    QCOMPARE(Shown(0, 0), qRgb(186, 186, 186));
    QCOMPARE(form->Caption(), QString("Form1"));
}

void Form1Test::NavigationKeysMoveTheFocusAndKeepTheCaption_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("tab") << int(Qt::Key_Tab);
    QTest::newRow("left") << int(Qt::Key_Left);
    QTest::newRow("down") << int(Qt::Key_Down);
}

void Form1Test::NavigationKeysMoveTheFocusAndKeepTheCaption()
{
    QFETCH(int, key);
    QTest::keyClick(form->windowHandle(), Qt::Key(key));
    // With two buttons, moving forward or backward from Button1 ends on Button2. The window uses
    // these keys up itself, so they do not reach FormKeyDown and the caption stays.
    QCOMPARE(QApplication::focusWidget(), form->Button2);
    QCOMPARE(form->Caption(), QString("Form1"));
    QCOMPARE(RenderMode, MapMode::NoMap);
}

void Form1Test::ResizeClearsTheMapUntilTheNextRender()
{
    form->Button2->Click();
    // A new size drops the map instead of redrawing it: the background must show at (196, 100),
    // which is red on the threshold map drawn below.
    form->resize(600, 400);
    const QImage cleared = form->PB->Picture();
    QCOMPARE(cleared.size(), QSize(600, 400));
    QCOMPARE(cleared.pixel(196, 100), Background());
    QCOMPARE(cleared.pixel(599, 399), Background());

    form->Button2->Click();
    QCOMPARE(Shown(196, 100), qRgb(255, 0, 0));
    QCOMPARE(Shown(599, 0), qRgb(0, 0, 0));
}

void Form1Test::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Through the window, so that the key goes to the focused button as a real one would.
    QTest::keyClick(form->windowHandle(), key, modifiers);
}

void Form1Test::KeysChooseTheSource_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("caption");

    const Qt::KeyboardModifiers none;
    for (int digit = 1; digit <= 9; ++digit)
        QTest::addRow("digit %d", digit)
            << int(Qt::Key_0) + digit << none << digit << QString::number(digit);
    // With Shift, Qt reports the symbol instead of the digit, here as on a US keyboard. The slot
    // must still follow the key itself, so ! counts as 1 and % as 5.
    QTest::addRow("shift+1") << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1
                             << "1";
    QTest::addRow("shift+5") << int(Qt::Key_Percent) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                             << 5 << "5";
    QTest::addRow("ctrl+2") << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::ControlModifier) << 2
                            << "2";
    QTest::addRow("alt+3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::AltModifier) << 3 << "3";
    QTest::addRow("digit 0") << int(Qt::Key_0) << none << 0 << "0";
    // A keypad digit is the same Qt key, told apart only by KeypadModifier, and chooses nothing.
    // The caption still turns to "0", because a key that reaches the handler shows the current
    // slot, which is 0 at the start.
    QTest::addRow("keypad 1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0
                              << "0";
    QTest::addRow("keypad 9") << int(Qt::Key_9) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0
                              << "0";
    // Key_Colon comes directly after Key_9 in Qt's numbering, so this row checks the upper end of
    // the digit range.
    QTest::addRow("colon") << int(Qt::Key_Colon) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0
                           << "0";
    QTest::addRow("letter") << int(Qt::Key_A) << none << 0 << "0";
    QTest::addRow("esc") << int(Qt::Key_Escape) << none << 0 << "0";
    QTest::addRow("shift alone") << int(Qt::Key_Shift) << none << 0 << "0";
    // Only a plain Enter clicks the focused button; with Shift it is left over for FormKeyDown,
    // which changes the caption.
    QTest::addRow("shift+enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << 0 << "0";
    // In the rows from here on, navigation or the click by Enter takes the key, so FormKeyDown
    // does not run and the caption stays "Form1".
    QTest::addRow("tab") << int(Qt::Key_Tab) << none << 0 << "Form1";
    QTest::addRow("shift+tab") << int(Qt::Key_Backtab) << none << 0 << "Form1";
    QTest::addRow("up") << int(Qt::Key_Up) << none << 0 << "Form1";
    QTest::addRow("keypad 6 num lock off")
        << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0 << "Form1";
    QTest::addRow("enter") << int(Qt::Key_Return) << none << 0 << "Form1";
    QTest::addRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 0 << "Form1";
}

void Form1Test::KeysChooseTheSource()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, selected);
    QFETCH(QString, caption);

    PressKey(Qt::Key(key), modifiers);
    QCOMPARE(SelectedSource, selected);
    QCOMPARE(form->Caption(), caption);
}

void Form1Test::DigitZeroKeepsTheChoice()
{
    PressKey(Qt::Key_3);
    PressKey(Qt::Key_0);
    // 0 is no slot: the choice stays at 3, and the caption is written from the choice, not from
    // the key. Q below does the same.
    QCOMPARE(SelectedSource, 3);
    QCOMPARE(form->Caption(), QString("3"));
    PressKey(Qt::Key_Q);
    QCOMPARE(form->Caption(), QString("3"));
    PressKey(Qt::Key_8);
    QCOMPARE(SelectedSource, 8);
    QCOMPARE(form->Caption(), QString("8"));
}

void Form1Test::SpaceShowsTheChoiceThenDraws()
{
    // Space does two things: its key-down reaches FormKeyDown, which shows slot 0, and it pushes
    // the focused Button1, which clicks only at the release. Press and release are therefore sent
    // apart.
    QTest::keyPress(form->windowHandle(), Qt::Key_Space);
    QCOMPARE(form->Caption(), QString("0"));
    QCOMPARE(RenderMode, MapMode::NoMap);
    QTest::keyRelease(form->windowHandle(), Qt::Key_Space);
    QCOMPARE(RenderMode, MapMode::Grey);
    QCOMPARE(DifferenceFromRender(MapMode::Grey), QString());
}

void Form1Test::PressesBeforeAnyDigitDoNothing()
{
    const QImage blank = form->PB->Picture();
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton })
        QTest::mouseClick(form->PB, button, {}, QPoint(300, 50));
    QCOMPARE(SourceX[1], 100);
    QCOMPARE(SourceX[2], 270);
    QCOMPARE(SourceX[3], 100);
    QCOMPARE(RenderMode, MapMode::NoMap);
    QCOMPARE(form->PB->Picture(), blank);
}

void Form1Test::PressMovesTheChosenSourceAndRedrawsTheLastMap_data()
{
    QTest::addColumn<int>("drawnBefore"); // button clicked before the move, or 0
    QTest::addColumn<int>("slot");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<MapMode>("modeAfter");

    QTest::addRow("nothing drawn, slot 2, left") << 0 << 2 << Qt::LeftButton << MapMode::Grey;
    QTest::addRow("grey, slot 1, right") << 1 << 1 << Qt::RightButton << MapMode::Grey;
    QTest::addRow("threshold, slot 3, left") << 2 << 3 << Qt::LeftButton << MapMode::Threshold;
    QTest::addRow("threshold, slot 2, middle") << 2 << 2 << Qt::MiddleButton << MapMode::Threshold;
    QTest::addRow("nothing drawn, slot 4") << 0 << 4 << Qt::LeftButton << MapMode::Grey;
    QTest::addRow("threshold, slot 5") << 2 << 5 << Qt::RightButton << MapMode::Threshold;
}

void Form1Test::PressMovesTheChosenSourceAndRedrawsTheLastMap()
{
    QFETCH(int, drawnBefore);
    QFETCH(int, slot);
    QFETCH(Qt::MouseButton, button);
    QFETCH(MapMode, modeAfter);

    if (drawnBefore)
        QTest::mouseClick(drawnBefore == 1 ? form->Button1 : form->Button2, Qt::LeftButton);
    PressKey(Qt::Key(Qt::Key_0 + slot));
    // The checks before the release prove that the press alone makes the move. (300, 50) is clear
    // of both buttons, as Button2 ends at x = 218.
    QTest::mousePress(form->PB, button, {}, QPoint(300, 50));
    QCOMPARE(SourceX[slot], 300);
    QCOMPARE(SourceY[slot], 50);
    QCOMPARE(RenderMode, modeAfter);
    QCOMPARE(DifferenceFromRender(modeAfter), QString());
    // The marker is white on the grey map and yellow on the threshold map. A slot above
    // FieldSources gets no marker check; the comparison above still covers the whole picture.
    if (slot <= FieldSources) {
        const QColor marker = modeAfter == MapMode::Grey ? Qt::white : Qt::yellow;
        QCOMPARE(Shown(300, 50), marker.rgb());
    }
    QTest::mouseRelease(form->PB, button, {}, QPoint(300, 50));
}

void Form1Test::Slots6To9MoveNothing()
{
    form->Button1->Click();
    const QImage before = form->PB->Picture();
    // These slots can be chosen and appear in the caption, but lie above SourceSlots, so a press
    // must neither move nor redraw. (30, 40) is left of Button1, which starts at x = 48, so the
    // press does reach PB.
    for (Qt::Key key : { Qt::Key_6, Qt::Key_7, Qt::Key_9 }) {
        PressKey(key);
        QTest::mouseClick(form->PB, Qt::LeftButton, {}, QPoint(30, 40));
    }
    QCOMPARE(form->Caption(), QString("9"));
    for (int k = 1; k <= SourceSlots; ++k)
        QVERIFY(SourceX[k] != 30 && SourceY[k] != 40);
    QCOMPARE(form->PB->Picture(), before);
}

void Form1Test::EveryPressOfTheAreaMovesAndRedrawsOnce_data()
{
    QTest::addColumn<TMouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addRow("left, on the area") << TMouseButton::Left << QPoint(200, 150);
    QTest::addRow("right, far outside") << TMouseButton::Right << QPoint(-700, 40000);
    QTest::addRow("middle, at the extremes")
        << TMouseButton::Middle << QPoint(INT32_MIN, INT32_MAX);
}

// Each press the drawing area reports (each press of a double-click, and presses anywhere while
// its left button is held: widgets_test) moves the chosen source to its position as it comes
// and redraws the map once; a marker outside the area is clipped away.
void Form1Test::EveryPressOfTheAreaMovesAndRedrawsOnce()
{
    QFETCH(TMouseButton, button);
    QFETCH(QPoint, at);
    int renders = 0;
    // Counts the renders and then calls the real handler, which works because a move redraws by
    // clicking the button. The lambda refers to local variables, so Button1 must not be clicked
    // once this function has returned.
    form->Button1->OnClick = [&](QObject *sender) {
        ++renders;
        form->Button1Click(sender);
    };
    PressKey(Qt::Key_2);
    for (int press = 1; press <= 2; ++press) {
        form->PB->OnMouseDown(form->PB, button, {}, at.x(), at.y());
        QCOMPARE(renders, press);
        QCOMPARE(SourceX[2], at.x());
        QCOMPARE(SourceY[2], at.y());
        QCOMPARE(RenderMode, MapMode::Grey);
        QCOMPARE(DifferenceFromRender(MapMode::Grey), QString());
    }
}

void Form1Test::MoveLeavesTheFocusWhereItWas()
{
    PressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Button2);
    PressKey(Qt::Key_1);
    QTest::mouseClick(form->PB, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(RenderMode, MapMode::Grey); // nothing drawn before: Button1 was clicked
    QCOMPARE(QApplication::focusWidget(), form->Button2);
    // The redraw clicks Button1 from code, which must neither take the focus nor leave the button
    // pushed in.
    QVERIFY(!form->Button1->isDown());
    PressKey(Qt::Key_Return);
    QCOMPARE(RenderMode, MapMode::Threshold);
}

// The largest screens: the map covers an 8K area within the memory budget, and what a repaint
// shows is that map.
void Form1Test::EightKAreaRendersAndRepaints()
{
    form->resize(7680, 4320);
    QCOMPARE(form->PB->size(), QSize(7680, 4320));
    form->Button1->Click();
    // The map painted into the window's backing store, as it is on screen: the peak memory of
    // the program with an 8K map up, before the test's own copy of it below.
    form->repaint();
    const int scale = qRound(form->devicePixelRatioF());
#if defined(__SANITIZE_ADDRESS__) || defined(FIELDMAP_EMULATED)
    qInfo("the memory budget is not checked under a sanitizer or an emulator");
#else
    // At a scale of 1; a larger scale has a larger backing store.
    if (scale == 1) {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in KiB. It is the peak since the process started, so earlier tests
        // count too, and it never falls: the grab below must come later, as its copy alone takes
        // 7680 * 4320 * 4 bytes, about 127 MiB.
        const long peakMiB = usage.ru_maxrss / 1024;
        qInfo("peak resident memory %ld MiB", peakMiB);
        QVERIFY2(peakMiB <= 300, qPrintable(QString("peak resident memory %1 MiB").arg(peakMiB)));
    }
#endif
    const QImage shown = form->PB->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // grab gives device pixels: at a scale of 2 the image is 15360 by 8640, and logical x = 100 is
    // found at 200.
    QCOMPARE(shown.size(), QSize(7680, 4320) * scale);
    const auto grey = [](int level) { return qRgb(255 - level, 255 - level, 255 - level); };
    QCOMPARE(shown.pixel(0, 0), grey(69));
    QCOMPARE(shown.pixel(100 * scale, 100 * scale), grey(0)); // the white marker
    QCOMPARE(shown.pixel(101 * scale, 100 * scale), grey(255));
    QCOMPARE(shown.pixel(7679 * scale, 4319 * scale), grey(FieldLevel(7679, 4319)));
}

// The map's pixels are the window's logical pixels, which mouse positions are given in too; on
// a scaled screen each is painted as a block of device pixels of one colour, never smoothed.
void Form1Test::PaintsOneFieldPixelPerLogicalPixel()
{
    form->Button2->Click();
    const QImage picture = form->PB->Picture();
    const QImage shown = form->PB->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int scale = qRound(form->devicePixelRatioF());
    QCOMPARE(shown.size(), picture.size() * scale);
    // At a scale of 2, (196, 100) covers device pixels x 392 to 393 and y 200 to 201, and all four
    // must equal the one picture pixel.
    for (const QPoint p : { QPoint(0, 0), QPoint(196, 100), QPoint(197, 100), QPoint(100, 300),
             QPoint(481, 377), QPoint(300, 200) }) {
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                QCOMPARE(shown.pixel(p.x() * scale + dx, p.y() * scale + dy), picture.pixel(p));
    }
}

// Supplies main, which creates the QApplication and runs the test slots. The class is declared in
// a .cpp file, so its moc output has to be included below.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
