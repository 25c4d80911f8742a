/*
 * Drives a form, its two buttons and the drawing area beneath them with Qt events, then compares
 * what the handlers recorded, where the focus went and which pixels show. Each run starts from a
 * new TestForm, shown and active with the focus on its first button, whose keys, clicks and
 * presses lists begin empty. The drawing tests write through the box's canvas and compare the
 * result either with Picture() or with an image painted from the widget. Pixel positions in the
 * painted images are taken as logical positions except where a test sets a scale itself.
 */
#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/paint_box.h"
#include "widgets/test_form.h"
#include "widgets/virtual_keys.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Lets a QTest data column hold the button that a press is expected to arrive as.
Q_DECLARE_METATYPE(TMouseButton)

namespace {

// One step of a script of canvas writes: a pixel, a part of a column, or a look at the
// picture (which lands every write held so far).
struct CanvasStep
{
    // Column writes a part of a column as levels from memory of its own, MadeInSpace one made
    // where the canvas lends memory for it (LendLevelMemory).
    enum Kind { Pixel, Column, MadeInSpace, Look } kind;
    // A Look step uses none of the numbers that follow. For a column part, y is its topmost row
    // and may lie above the box.
    int32_t x = 0;
    int32_t y = 0;
    // Rows from y downwards, for the two column kinds; a Pixel step leaves it 0.
    int32_t count = 0;
};

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespaces, and ahead of the data function that uses the type in a column.
Q_DECLARE_METATYPE(std::vector<CanvasStep>)

namespace {

// Counts a widget's paint events and notes whether the last one painted it down.
class PaintWatch : public QObject
{
public:
    // The filter runs before the widget handles the event, so isDown() is the state about to be
    // painted. The cast is unchecked: install this on buttons only.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            paintedDown = static_cast<QAbstractButton *>(watched)->isDown();
        }
        // Passing the event on lets the button still paint itself.
        return false;
    }

    int paints = 0;
    // Holds the state of the latest paint only, so a change back to false proves that another
    // paint has come.
    bool paintedDown = false;
};

// Draws a threshold map red all over on the canvas, as a render writes a map.
void DrawRedMap(TCanvas &canvas)
{
    // One level for each row, reused for all columns. At 255 the threshold mode gives the pure
    // red, 255,0,0, that the button test looks for.
    const std::vector<uint8_t> levels(static_cast<size_t>(canvas.Height()), 255);
    for (int32_t x = 0; x < canvas.Width(); ++x)
        canvas.SetLevels(MapMode::Threshold, x, 0, canvas.Height(), levels.data());
}

} // namespace

// QtTest runs each private slot as a test, with init before and cleanup after every run, also for
// every row of a data function. A slot ending in _data feeds the test of the same name.
class WidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void KeyDownsPassTheFormFirst_data();
    void KeyDownsPassTheFormFirst();
    void SpaceClicksOnRelease();
    void AutoRepeatedKeysReachTheFormOnceEach();
    void EnterClicksOnEveryRepeat();
    void MouseClickTakesTheFocus();
    void ProgrammaticClickLeavesFocusAndLook();
    void PressIsShownByTheWindowsNextRepaint();

    void PaintBoxFillsTheFormAndNeverTakesFocus();
    void PressesReachThePaintBox_data();
    void PressesReachThePaintBox();
    void DoubleClickCountsAsASecondPress();
    void OutsidePressesCountOnlyWhileLeftIsHeld();

    void CanvasWritesAreClippedAndKept();
    void CanvasKeepsEveryWriteInOrder_data();
    void CanvasKeepsEveryWriteInOrder();
    void ResizeClearsToTheBackground();
    void PaintShowsThePictureOnEveryTarget_data();
    void PaintShowsThePictureOnEveryTarget();
    void ButtonsHideTheCanvasToTheirCorners();

private:
    // Owns the form and, through it, the box and buttons, so pointers taken from it are dead after
    // cleanup.
    std::unique_ptr<TestForm> t;
};

void WidgetsTest::init()
{
    t = std::make_unique<TestForm>();
    t->form.show();
    // Qt reports no focus widget until the window is active, so the check of the focus has to wait
    // for that.
    QVERIFY(QTest::qWaitForWindowActive(&t->form));
    // The key tests count on the first button having the focus at the start.
    QCOMPARE(QApplication::focusWidget(), t->first);
}

void WidgetsTest::cleanup()
{
    t.reset();
}

void WidgetsTest::KeyDownsPassTheFormFirst_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // A modifier held in a row makes QTest send that key's own press first, which is why Shift,
    // Ctrl and Alt rows begin with 16, 17 or 18.
    QTest::addColumn<QList<int>>("handlerSees"); // codes, modifier keys' own key-downs first
    QTest::addColumn<int>("focusAfter"); // 1 or 2
    QTest::addColumn<int>("clicked"); // button clicked, or 0

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    const Qt::KeyboardModifiers keypad(Qt::KeypadModifier);
    using Codes = QList<int>;
    // Tab and the plain arrows are used up by moving the focus, so the handler sees nothing. With
    // two buttons, a step forwards and a step back from the first both end on the second.
    QTest::addRow("tab") << int(Qt::Key_Tab) << none << Codes {} << 2 << 0;
    QTest::addRow("shift+tab") << int(Qt::Key_Backtab) << shift << Codes { 16 } << 2 << 0;
    // With Ctrl or Alt, Tab is no focus key: the handler gets its code 9 and the focus stays.
    QTest::addRow("ctrl+tab") << int(Qt::Key_Tab) << ctrl << Codes { 17, 9 } << 1 << 0;
    QTest::addRow("alt+tab") << int(Qt::Key_Tab) << alt << Codes { 18, 9 } << 1 << 0;
    QTest::addRow("left") << int(Qt::Key_Left) << none << Codes {} << 2 << 0;
    QTest::addRow("up") << int(Qt::Key_Up) << none << Codes {} << 2 << 0;
    QTest::addRow("right") << int(Qt::Key_Right) << none << Codes {} << 2 << 0;
    QTest::addRow("down") << int(Qt::Key_Down) << none << Codes {} << 2 << 0;
    // Unlike Tab, an arrow still moves the focus with Ctrl held, and only Ctrl's own code 17
    // reaches the handler. Alt is what turns arrows into ordinary keys, as the alt+left row shows.
    QTest::addRow("ctrl+down") << int(Qt::Key_Down) << ctrl << Codes { 17 } << 2 << 0;
    QTest::addRow("keypad 2 num lock off") << int(Qt::Key_Down) << keypad << Codes {} << 2 << 0;
    QTest::addRow("alt+left") << int(Qt::Key_Left) << alt << Codes { 18, 37 } << 1 << 0;
    QTest::addRow("alt+down") << int(Qt::Key_Down) << alt << Codes { 18, 40 } << 1 << 0;
    // Plain Enter clicks the focused button and is kept from the handler; with Shift or Ctrl it is
    // the other way round.
    QTest::addRow("enter") << int(Qt::Key_Return) << none << Codes {} << 1 << 1;
    QTest::addRow("keypad enter") << int(Qt::Key_Enter) << keypad << Codes {} << 1 << 1;
    QTest::addRow("shift+enter") << int(Qt::Key_Return) << shift << Codes { 16, 13 } << 1 << 0;
    QTest::addRow("ctrl+enter") << int(Qt::Key_Return) << ctrl << Codes { 17, 13 } << 1 << 0;
    QTest::addRow("esc") << int(Qt::Key_Escape) << none << Codes { 27 } << 1 << 0;
    // A key without a virtual-key code is still reported, as 0.
    QTest::addRow("letter") << int(Qt::Key_Q) << none << Codes { 0 } << 1 << 0;
    QTest::addRow("alt+letter") << int(Qt::Key_Q) << alt << Codes { 18, 0 } << 1 << 0;
    QTest::addRow("digit") << int(Qt::Key_3) << none << Codes { 51 } << 1 << 0;
}

void WidgetsTest::KeyDownsPassTheFormFirst()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QList<int>, handlerSees);
    QFETCH(int, focusAfter);
    QFETCH(int, clicked);

    // Sent to the window, the key goes to the focused button as a real one would; QTest
    // presses the modifier keys first.
    QTest::keyPress(t->form.windowHandle(), Qt::Key(key), modifiers);
    // The release belongs to the check: a key that clicked on both press and release would record
    // two clicks.
    QTest::keyRelease(t->form.windowHandle(), Qt::Key(key), modifiers);

    // Widened to int to match the type of the data column.
    const QList<int> seen(t->keys.begin(), t->keys.end());
    QCOMPARE(seen, handlerSees);
    QCOMPARE(QApplication::focusWidget(), focusAfter == 1 ? t->first : t->second);
    // Compares the whole list, so a row with a click allows exactly one, from the button named.
    const std::vector<TButton *> expectedClicks = clicked == 0
        ? std::vector<TButton *> {}
        : std::vector<TButton *> { clicked == 1 ? t->first : t->second };
    QCOMPARE(t->clicks, expectedClicks);
}

void WidgetsTest::SpaceClicksOnRelease()
{
    // Moved off the starting button, so that the click can be traced to the focus.
    t->second->setFocus();
    QTest::keyPress(t->form.windowHandle(), Qt::Key_Space);
    // The form's handler gets Space at the press, before any click.
    QCOMPARE(t->keys, std::vector<uint16_t> { 32 });
    QVERIFY(t->clicks.empty());
    QTest::keyRelease(t->form.windowHandle(), Qt::Key_Space);
    QCOMPARE(t->clicks, std::vector<TButton *> { t->second });
}

// Qt ignores an auto-repeated Space on a button, which would pass it on to the window.
void WidgetsTest::AutoRepeatedKeysReachTheFormOnceEach()
{
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_3, Qt::Key_Escape }) {
        // One real press, then two auto-repeats, with no release between them.
        for (bool repeat : { false, true, true }) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
            // Sent straight to the button. If the form saw the event there and again after the
            // button had ignored it, a repeat would be recorded twice.
            QApplication::sendEvent(t->first, &press);
        }
        // Ends the hold. For Space this is what clicks, once for all three presses; releasing 3 or
        // Escape clicks nothing.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(t->first, &release);
    }
    // Three keys times three presses gives nine codes. The extra parentheses keep the commas of
    // the list from splitting the macro's arguments.
    QCOMPARE(t->keys, (std::vector<uint16_t> { 32, 32, 32, 51, 51, 51, 27, 27, 27 }));
    QCOMPARE(t->clicks, std::vector<TButton *> { t->first });
}

void WidgetsTest::EnterClicksOnEveryRepeat()
{
    for (bool repeat : { false, true, true }) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"), repeat);
        QApplication::sendEvent(t->first, &press);
    }
    // Enter clicks at the press, so the first press and both repeats count without any release.
    QCOMPARE(t->clicks, std::vector<TButton *>(3, t->first));
    QVERIFY(t->keys.empty());
}

void WidgetsTest::MouseClickTakesTheFocus()
{
    QTest::mouseClick(t->second, Qt::LeftButton);
    QCOMPARE(t->clicks, std::vector<TButton *> { t->second });
    QCOMPARE(QApplication::focusWidget(), t->second);
    // The box lies under the button but must not hear of a press that the button took.
    QVERIFY(t->presses.empty());
}

void WidgetsTest::ProgrammaticClickLeavesFocusAndLook()
{
    // Starts as true so that the check below passes only if the handler ran and saw the button up.
    bool downDuringClick = true;
    // Replaces the handler that TestForm set, so it has to record the click itself.
    t->second->OnClick = [&](QObject *) {
        downDuringClick = t->second->isDown();
        t->clicks.push_back(t->second);
    };
    t->second->Click();
    QCOMPARE(t->clicks, std::vector<TButton *> { t->second });
    QVERIFY(!downDuringClick);
    // A mouse click would have moved the focus to the second button; Click() must not.
    QCOMPARE(QApplication::focusWidget(), t->first);
}

void WidgetsTest::PaintBoxFillsTheFormAndNeverTakesFocus()
{
    QCOMPARE(t->box->geometry(), t->form.rect());
    t->form.resize(640, 123);
    // Checked with no event loop run in between: the box has to follow the form's size within the
    // resize call.
    QCOMPARE(t->box->geometry(), QRect(0, 0, 640, 123));
    QCOMPARE(t->box->Canvas().Width(), 640);
    QCOMPARE(t->box->Canvas().Height(), 123);

    QTest::mouseClick(t->box, Qt::LeftButton, {}, QPoint(300, 100));
    QCOMPARE(QApplication::focusWidget(), t->first);
}

void WidgetsTest::PressesReachThePaintBox_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("reaches");
    // Read only where the press reaches the box, so the Left in the back and forward rows is a
    // filler.
    QTest::addColumn<TMouseButton>("as");

    QTest::addRow("left") << Qt::LeftButton << QPoint(5, 7) << true << TMouseButton::Left;
    // The last pixel of a box of 300 x 200.
    QTest::addRow("right") << Qt::RightButton << QPoint(299, 199) << true << TMouseButton::Right;
    QTest::addRow("middle") << Qt::MiddleButton << QPoint(1, 0) << true << TMouseButton::Middle;
    QTest::addRow("back") << Qt::BackButton << QPoint(5, 7) << false << TMouseButton::Left;
    QTest::addRow("forward") << Qt::ForwardButton << QPoint(5, 7) << false << TMouseButton::Left;
}

void WidgetsTest::PressesReachThePaintBox()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, position);
    QFETCH(bool, reaches);
    QFETCH(TMouseButton, as);

    QTest::mousePress(t->box, button, {}, position);
    // Released every time, so that no button stays held at the end of a row.
    QTest::mouseRelease(t->box, button, {}, position);
    // Cast because QCOMPARE wants both sides of one type.
    QCOMPARE(t->presses.size(), size_t(reaches ? 1 : 0));
    if (reaches) {
        QCOMPARE(t->presses[0].button, as);
        QCOMPARE(t->presses[0].x, position.x());
        QCOMPARE(t->presses[0].y, position.y());
    }
}

void WidgetsTest::DoubleClickCountsAsASecondPress()
{
    const QPoint at(40, 60);
    QTest::mousePress(t->box, Qt::LeftButton, {}, at);
    QTest::mouseRelease(t->box, Qt::LeftButton, {}, at);
    // Qt sends a double-click event in place of the second press. Only that event comes from this
    // call, so the press and releases around it are sent by hand.
    QTest::mouseDClick(t->box, Qt::LeftButton, {}, at);
    QTest::mouseRelease(t->box, Qt::LeftButton, {}, at);
    QCOMPARE(t->presses.size(), size_t(2));
    QCOMPARE(t->presses[1].x, 40);
    QCOMPARE(t->presses[1].y, 60);
}

// Qt delivers every press to the box while any press made on it is held; the box counts those
// beyond its own pixels (or over a button) only while the left button it was pressed with is
// held, and takes positions down to the pixel that contains them.
void WidgetsTest::OutsidePressesCountOnlyWhileLeftIsHeld()
{
    QTest::mousePress(t->box, Qt::RightButton, {}, QPoint(10, 100));
    // Outside the box while only the right button is held, so it does not count; the list holds
    // just the right press.
    QTest::mousePress(t->box, Qt::MiddleButton, {}, QPoint(-20, 500));
    QTest::mouseRelease(t->box, Qt::MiddleButton, {}, QPoint(-20, 500));
    QTest::mouseRelease(t->box, Qt::RightButton, {}, QPoint(-20, 500));
    QCOMPARE(t->presses.size(), size_t(1));

    // Second in the list. The two presses up to its release then count as third and fourth, though
    // one is outside the box and one over a button.
    QTest::mousePress(t->box, Qt::LeftButton, {}, QPoint(10, 100));
    QTest::mousePress(t->box, Qt::RightButton, {}, QPoint(-20, 500));
    QTest::mouseRelease(t->box, Qt::RightButton, {}, QPoint(-20, 500));
    QTest::mousePress(t->box, Qt::MiddleButton, {}, QPoint(60, 20)); // over the first button
    QTest::mouseRelease(t->box, Qt::MiddleButton, {}, QPoint(60, 20));
    QTest::mouseRelease(t->box, Qt::LeftButton, {}, QPoint(10, 100));
    // The same press as a moment ago, now with left released: it must add nothing, which leaves
    // the count at 4.
    QTest::mousePress(t->box, Qt::RightButton, {}, QPoint(-20, 500));
    QTest::mouseRelease(t->box, Qt::RightButton, {}, QPoint(-20, 500));

    QCOMPARE(t->presses.size(), size_t(4));
    QCOMPARE(t->presses[2].button, TMouseButton::Right);
    QCOMPARE(t->presses[2].x, -20);
    QCOMPARE(t->presses[2].y, 500);
    QCOMPARE(t->presses[3].button, TMouseButton::Middle);
    QCOMPARE(t->presses[3].x, 60);

    // Fractional positions fall into the pixel that contains them.
    QTest::mousePress(t->box, Qt::LeftButton, {}, QPoint(10, 100));
    // Rounding down gives 2 and -1. Cutting off the fraction would give 0 for y and place the
    // press inside the box.
    const QPointF at(2.5, -0.5);
    // Built by hand because QTest's mouse functions take whole positions. The buttons argument
    // includes the left button, still held, and the one just pressed.
    QMouseEvent press(QEvent::MouseButtonPress, at, t->box->mapToGlobal(at), Qt::RightButton,
        Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(t->box, &press);
    QTest::mouseRelease(t->box, Qt::LeftButton, {}, QPoint(10, 100));
    QCOMPARE(t->presses.size(), size_t(6));
    QCOMPARE(t->presses[5].x, 2);
    QCOMPARE(t->presses[5].y, -1);
}

void WidgetsTest::CanvasWritesAreClippedAndKept()
{
    TCanvas &canvas = t->box->Canvas();
    const QImage before = t->box->Picture();
    // One step beyond each of the four sides of the 300 x 200 box, and one point far off both
    // ways.
    for (const QPoint p :
        { QPoint(-1, 0), QPoint(0, -1), QPoint(300, 0), QPoint(0, 200), QPoint(-40000, 40000) })
        canvas.SetPixel(p.x(), p.y(), Red);
    QCOMPARE(t->box->Picture(), before);

    canvas.SetPixel(0, 0, Red);
    // Opposite corners: the outermost pixels that must not be clipped.
    canvas.SetPixel(299, 199, Yellow);
    const QImage after = t->box->Picture();
    QCOMPARE(after.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(after.pixel(299, 199), qRgb(255, 255, 0));
    // A neighbour of a written pixel keeps its old colour.
    QCOMPARE(after.pixel(1, 0), before.pixel(1, 0));

    // Covered and exposed again, the box still shows what was drawn.
    t->form.hide();
    t->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t->form));
    // grab() makes the box paint itself anew, so this shows what was kept and not what the screen
    // still held.
    const QImage shown = t->box->grab().toImage();
    QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(299, 199), qRgb(255, 255, 0));
}

void WidgetsTest::CanvasKeepsEveryWriteInOrder_data()
{
    using S = CanvasStep;
    // Steps run in order on one canvas. End a script with a Look, since writes after the last one
    // are never compared.
    QTest::addColumn<std::vector<CanvasStep>>("script");
    // The box is 300 x 200: 4 strips of 64 columns and one of 44.
    QTest::newRow("down a column, then above and below it")
        << std::vector<S> { { S::Column, 5, 10, 20 }, { S::Pixel, 5, 9 }, { S::Pixel, 5, 3 },
               { S::Pixel, 5, 40 }, { S::Column, 5, 35, 10 }, { S::Look } };
    // Column 2 gets rows 100 to 199, then 0 to 49, then 40 to 109, which fills the gap and
    // overlaps both. The newest write must win: rows 0 to 39 stay from the second part and 110 to
    // 199 from the first.
    QTest::newRow("columns written in pieces, out of order")
        << std::vector<S> { { S::Column, 2, 100, 100 }, { S::Column, 2, 0, 50 },
               { S::Column, 1, 0, 200 }, { S::Column, 2, 40, 70 }, { S::Look } };
    // Columns 63 and 64, and 127 and 128, lie on either side of a strip's border. The pixel at
    // column 3 goes back to a strip already left.
    QTest::newRow("on to the next strip and back") << std::vector<S> { { S::Column, 63, 0, 200 },
        { S::Column, 64, 0, 200 }, { S::Pixel, 3, 7 }, { S::Column, 127, 50, 5 },
        { S::Column, 128, 0, 200 }, { S::Look }, { S::Pixel, 64, 100 }, { S::Look } };
    QTest::newRow("a map's order, over the narrow last strip")
        << std::vector<S> { { S::Column, 254, 0, 200 }, { S::Column, 255, 0, 200 },
               { S::Column, 256, 0, 200 }, { S::Column, 299, 0, 200 }, { S::Pixel, 290, 5 },
               { S::Look } };
    // Starting at -5 with 20 rows leaves rows 0 to 14; 190 with 30 leaves 190 to 199; -400 with
    // 300 ends above the box. The parts near INT32_MAX and INT32_MIN make sure that the clipping
    // does not overflow.
    QTest::newRow("parts of columns clipped") << std::vector<S> { { S::Column, 7, -5, 20 },
        { S::Column, 7, 190, 30 }, { S::Column, -1, 0, 200 }, { S::Column, 300, 0, 200 },
        { S::Column, 8, 0, 0 }, { S::Column, 9, -400, 300 }, { S::Column, 10, INT32_MAX - 5, 10 },
        { S::Column, 11, INT32_MIN, 20 }, { S::Look } };
    // The part at column 299 ends exactly at row 200 and is lent memory. The four after it, above
    // the top, one row too long, beyond the right side and empty, must be refused.
    QTest::newRow("parts made in the canvas's space")
        << std::vector<S> { { S::MadeInSpace, 20, 0, 100 }, { S::MadeInSpace, 20, 100, 100 },
               { S::MadeInSpace, 36, 0, 50 }, { S::MadeInSpace, 21, 150, 10 },
               { S::MadeInSpace, 21, 30, 10 }, { S::Pixel, 21, 0 }, { S::MadeInSpace, 40, 0, 200 },
               { S::MadeInSpace, 20, 190, 10 }, { S::MadeInSpace, 299, 195, 5 },
               { S::MadeInSpace, 7, -1, 5 }, { S::MadeInSpace, 7, 196, 5 },
               { S::MadeInSpace, 300, 0, 1 }, { S::MadeInSpace, 7, 0, 0 }, { S::Look } };
}

void WidgetsTest::CanvasKeepsEveryWriteInOrder()
{
    QFETCH(std::vector<CanvasStep>, script);
    TCanvas &canvas = t->box->Canvas();
    QCOMPARE(canvas.Width(), 300);
    // The model that the script is played on as well, starting from the background the box already
    // shows.
    QImage expected = t->box->Picture();
    // Every pixel write has a colour of its own, so that a write lost, misplaced or undone shows.
    uint32_t next = 0;
    const auto colour = [&] {
        ++next;
        return Colour { static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
            static_cast<uint8_t>(next * 37) };
    };
    // Takes 64-bit positions because a part's start plus its row can pass INT32_MAX; wrapped
    // round, it could land inside the picture.
    const auto setExpected = [&](int64_t x, int64_t y, Colour c) {
        if (x >= 0 && x < expected.width() && y >= 0 && y < expected.height())
            expected.setPixel(int(x), int(y), qRgb(c.r, c.g, c.b));
    };
    for (const CanvasStep &step : script) {
        switch (step.kind) {
        case CanvasStep::Pixel: {
            const Colour c = colour();
            canvas.SetPixel(step.x, step.y, c);
            setExpected(step.x, step.y, c);
            break;
        }
        case CanvasStep::Column:
        case CanvasStep::MadeInSpace: {
            // Levels, in the grey mode but for every fifth part.
            const MapMode mode = ++next % 5 == 0 ? MapMode::Threshold : MapMode::Grey;
            std::vector<uint8_t> levels;
            for (int32_t i = 0; i < step.count; ++i) {
                // As 37 is odd, 256 counter values in a row give 256 different bytes, so
                // neighbouring rows differ and a part shifted by a row shows.
                levels.push_back(static_cast<uint8_t>(++next * 37));
                setExpected(step.x, int64_t { step.y } + i, FieldColour(mode, levels.back()));
            }
            // The step's own memory, unless the canvas lends some below.
            const uint8_t *from = levels.data();
            if (step.kind == CanvasStep::MadeInSpace) {
                // Memory is lent exactly for parts wholly inside the box.
                uint8_t *space = canvas.LendLevelMemory(step.x, step.y, step.count);
                // Written apart from the canvas's own test, with the sum in 64 bits so that a
                // large y cannot wrap.
                const bool inside = step.x >= 0 && step.x < 300 && step.y >= 0 && step.count > 0
                    && int64_t { step.y } + step.count <= 200;
                QCOMPARE(space != nullptr, inside);
                // A refused part is still written from the step's own memory, which checks its
                // clipping too.
                if (space) {
                    std::copy(levels.begin(), levels.end(), space);
                    from = space;
                }
            }
            // Follows the loan at once, with the same position and count and no other canvas call
            // between.
            canvas.SetLevels(mode, step.x, step.y, step.count, from);
            break;
        }
        case CanvasStep::Look:
            // Only here are the two compared, so everything since the last Look has to have landed
            // in the right order.
            QCOMPARE(t->box->Picture(), expected);
            break;
        }
    }
}

void WidgetsTest::ResizeClearsToTheBackground()
{
    // Red all over first, so that any part of the old picture left after the resize would show.
    DrawRedMap(t->box->Canvas());
    t->form.resize(320, 240);

    const QImage picture = t->box->Picture();
    QCOMPARE(picture.size(), QSize(320, 240));
    // The box's own palette gives the colour, so the test holds under any style.
    const QRgb background = t->box->palette().color(QPalette::Window).rgb();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(picture.pixel(x, y), background);
}

void WidgetsTest::PaintShowsThePictureOnEveryTarget_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<qreal>("scale");
    // 32-bit images at a scale of 1 are written straight; the others through a converted copy.
    QTest::newRow("rgb32") << QImage::Format_RGB32 << 1.0;
    QTest::newRow("argb32 premultiplied") << QImage::Format_ARGB32_Premultiplied << 1.0;
    QTest::newRow("argb32") << QImage::Format_ARGB32 << 1.0;
    QTest::newRow("rgb32 at twice the scale") << QImage::Format_RGB32 << 2.0;
    // Has fewer bits to a colour, so the test rounds its expected colours in the same way before
    // comparing.
    QTest::newRow("16-bit") << QImage::Format_RGB16 << 1.0;
}

// The box painted onto an image, at an offset, over a region of two parts: the parts show the
// picture (markers and other colours included) and nothing outside them is touched.
void WidgetsTest::PaintShowsThePictureOnEveryTarget()
{
    QFETCH(QImage::Format, format);
    QFETCH(qreal, scale);
    TCanvas &canvas = t->box->Canvas();
    std::vector<uint8_t> levels(static_cast<size_t>(canvas.Height()));
    // Levels change by 3 from column to column and by 5 from row to row, modulo 256, so a picture
    // painted one pixel off does not match.
    for (int32_t x = 0; x < canvas.Width(); ++x) {
        for (size_t y = 0; y < levels.size(); ++y)
            levels[y] = static_cast<uint8_t>(x * 3 + y * 5);
        canvas.SetLevels(MapMode::Grey, x, 0, canvas.Height(), levels.data());
    }
    // This pixel lies in the first part of the region and the next one in the second, so both
    // parts show a colour set by SetPixel.
    canvas.SetPixel(20, 30, Yellow);
    canvas.SetPixel(250, 150, { 1, 2, 3 });
    const QImage picture = t->box->Picture();

    const QPoint offset(7, 5);
    // Two parts with a gap between them; the gap belongs to the bounding rectangle but must stay
    // unpainted.
    const QRegion region = QRegion(10, 20, 100, 50) + QRegion(200, 100, 90, 80);
    // 20 pixels wider and higher than the box, times the scale, which leaves a margin of untouched
    // pixels on all sides of the painted parts.
    QImage target((t->box->size() + QSize(20, 20)) * scale, format);
    target.setDevicePixelRatio(scale);
    const QColor untouched(12, 34, 56);
    target.fill(untouched);
    // Only the box is painted: the buttons are children of the form, not of the box.
    t->box->render(&target, offset, region);

    // What the target must hold, quantised to its format as the target's own pixels are.
    QImage expected(target.size(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // The region's top-left corner goes to the offset.
            const QPoint at =
                QPoint(int(x / scale), int(y / scale)) - offset + region.boundingRect().topLeft();
            // At a scale of 1, target pixel (7, 5) less the offset plus (10, 20) is picture pixel
            // (10, 20); at 2, (14, 10) gives the same. The region test comes first and keeps
            // positions outside the picture from being read.
            expected.setPixel(x, y, region.contains(at) ? picture.pixel(at) : untouched.rgb());
        }
    }
    // The trip through the target's format rounds the expected colours just as painting into it
    // does.
    expected = expected.convertToFormat(format).convertToFormat(QImage::Format_RGB32);
    const QImage shown = target.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QVERIFY2(shown.pixel(x, y) == expected.pixel(x, y),
                qPrintable(QString("at %1,%2: %3 instead of %4")
                               .arg(x)
                               .arg(y)
                               .arg(shown.pixel(x, y), 0, 16)
                               .arg(expected.pixel(x, y), 0, 16)));
}

// A press is not painted on its own the moment it comes, but by the window's next repaint,
// with whatever else the events waiting change; the click comes as before.
void WidgetsTest::PressIsShownByTheWindowsNextRepaint()
{
    PaintWatch watch;
    t->first->installEventFilter(&watch);
    QTest::mousePress(t->first, Qt::LeftButton);
    QVERIFY(t->first->isDown());
    // Holds only while no event loop has run since the press, so nothing that waits may come
    // before it.
    QCOMPARE(watch.paints, 0);
    // Runs the event loop until the repaint arrives, or fails after the time limit.
    QTRY_VERIFY(watch.paints > 0);
    QVERIFY(watch.paintedDown);
    // A button left with updates switched off would show no later change.
    QVERIFY(t->first->updatesEnabled());
    QTest::mouseRelease(t->first, Qt::LeftButton);
    QCOMPARE(t->clicks, std::vector<TButton *> { t->first });
    // The flag was true, so this waits for one more paint, with the button up.
    QTRY_VERIFY(!watch.paintedDown);
}

void WidgetsTest::ButtonsHideTheCanvasToTheirCorners()
{
    DrawRedMap(t->box->Canvas());

    // Grabs the whole form, so the buttons are painted over the box as on the screen.
    const QImage shown = t->form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect buttons[] = { t->first->geometry(), t->second->geometry() };
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // The whole rectangle counts, corners and edges included: a rounded button must not
            // let the map through at its corners. Everywhere else the map has to be pure red.
            const bool underButton = buttons[0].contains(x, y) || buttons[1].contains(x, y);
            if (underButton)
                QVERIFY2(shown.pixel(x, y) != qRgb(255, 0, 0),
                    qPrintable(QString("map shows through at %1,%2").arg(x).arg(y)));
            else
                QCOMPARE(shown.pixel(x, y), qRgb(255, 0, 0));
        }
    }
}

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the test class is declared in a source file and not in a header.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
