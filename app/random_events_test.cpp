#include "app/form1.h"

#include "app/form1_fixture.h"
#include "field/field.h"
#include "render/memory_surface.h"
#include "render/render.h"
#include "widgets/button.h"

#include <QApplication>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

// A seeded run of random input against a small model of the rules the program follows: what a
// key-down, a key release, a mouse press, a button click or a resize must do to the selected
// slot, the source table, the render mode, the caption, the focus and the picture.
// FIELDMAP_RANDOM_SEED chooses the seed; the seed is printed so that a failure can be replayed.

namespace {

constexpr int Events = 3000;
constexpr int CheckpointEvery = 150;
constexpr QSize Large(3840, 2160);

// Keys the run presses, with the code the handler receives for them and the slot they choose:
// the digits 1 to 9 of the main keyboard's number row, with or without a modifier, choose their
// slot; no other key chooses one.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    uint16_t code;
    int32_t chosenSlot = 0;
};

std::vector<Key> Keys()
{
    std::vector<Key> keys;
    for (int digit = 0; digit <= 9; ++digit) {
        keys.push_back({ Qt::Key(Qt::Key_0 + digit), {}, uint16_t(48 + digit), digit });
        keys.push_back({ Qt::Key(Qt::Key_0 + digit), Qt::KeypadModifier, uint16_t(96 + digit) });
    }
    const Key others[] = {
        { Qt::Key_Exclam, Qt::ShiftModifier, 49, 1 },
        { Qt::Key_At, Qt::ShiftModifier, 50, 2 },
        { Qt::Key_A, {}, 65 },
        { Qt::Key_Z, {}, 90 },
        { Qt::Key_Escape, {}, 27 },
        { Qt::Key_Space, {}, 32 },
        { Qt::Key_Tab, {}, 9 },
        { Qt::Key_Backtab, Qt::ShiftModifier, 9 },
        { Qt::Key_Left, {}, 37 },
        { Qt::Key_Up, {}, 38 },
        { Qt::Key_Right, {}, 39 },
        { Qt::Key_Down, Qt::KeypadModifier, 40 },
        { Qt::Key_Return, {}, 13 },
        { Qt::Key_Enter, Qt::KeypadModifier, 13 },
        { Qt::Key_Shift, Qt::ShiftModifier, 16 },
        { Qt::Key_Control, Qt::ControlModifier, 17 },
        { Qt::Key_Alt, Qt::AltModifier, 18 },
        { Qt::Key_F5, {}, 116 },
        { Qt::Key_Colon, Qt::ShiftModifier, 186 },
        { Qt::Key_unknown, {}, 0 },
    };
    keys.insert(keys.end(), std::begin(others), std::end(others));
    return keys;
}

// What the program must hold after each event.
struct Model
{
    int32_t selected = 0;
    std::array<int32_t, SourceSlots + 1> x {};
    std::array<int32_t, SourceSlots + 1> y {};
    MapMode mode = MapMode::NoMap;
    QString caption = "Form1";
    int focus = 1; // the focused button
    int spaceDown = 0; // the button Space went down on, until it is released or loses the focus
    bool leftHeld = false; // a left press on the drawing area is held
    Qt::MouseButtons held;
    QSize size;
    // The picture: the background, or the map drawn in this mode from this table.
    bool background = true;
    MapMode pictureMode = MapMode::NoMap;
    std::array<int32_t, SourceSlots + 1> pictureX {};
    std::array<int32_t, SourceSlots + 1> pictureY {};

    void Render(MapMode newMode)
    {
        mode = newMode;
        background = false;
        pictureMode = newMode;
        pictureX = x;
        pictureY = y;
    }
    void Click(int button) { Render(button == 2 ? MapMode::Threshold : MapMode::Grey); }
    void Focus(int button)
    {
        if (button != focus)
            spaceDown = 0;
        focus = button;
    }
};

} // namespace

class RandomEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void RandomEventsFollowTheRules();

private:
    void KeyDown(const Key &key, bool autoRepeat);
    void KeyUp(const Key &key);
    void Press(Qt::MouseButton button, QPointF at, bool doubleClick);
    void Release(Qt::MouseButton button, QPointF at);
    void CompareState(int event, const char *what);
    void ComparePicture(int event);
    TButton *Button(int number) const { return number == 1 ? form->Button1 : form->Button2; }

    std::unique_ptr<TForm1> form;
    Model model;
};

void RandomEventsTest::init()
{
    form = ShowNewForm1();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    model = Model {};
    model.x = SourceX;
    model.y = SourceY;
    model.size = form->PB->size();
}

void RandomEventsTest::cleanup()
{
    Form1 = nullptr;
    form.reset();
}

void RandomEventsTest::KeyDown(const Key &key, bool autoRepeat)
{
    // A window of no size is not shown, so it has no keyboard focus and gets no keys.
    if (!form->isActiveWindow())
        return;
    QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, QString(), autoRepeat);
    QApplication::sendEvent(QApplication::focusWidget(), &event);

    const bool shift = key.modifiers & Qt::ShiftModifier;
    const bool ctrl = key.modifiers & Qt::ControlModifier;
    const bool alt = key.modifiers & Qt::AltModifier;
    if ((key.code == 9 && !ctrl && !alt) || (key.code >= 37 && key.code <= 40 && !alt)) {
        model.Focus(3 - model.focus);
        return;
    }
    if (key.code == 13 && !shift && !ctrl && !alt) {
        model.Click(model.focus);
        return;
    }
    if (key.chosenSlot != 0)
        model.selected = key.chosenSlot;
    model.caption = QString::number(model.selected);
    if (key.key == Qt::Key_Space && !autoRepeat)
        model.spaceDown = model.focus;
}

void RandomEventsTest::KeyUp(const Key &key)
{
    if (!form->isActiveWindow())
        return;
    QKeyEvent event(QEvent::KeyRelease, key.key, key.modifiers);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
    if (key.key == Qt::Key_Space && model.spaceDown == model.focus) {
        model.spaceDown = 0;
        model.Click(model.focus);
    }
}

void RandomEventsTest::Press(Qt::MouseButton button, QPointF at, bool doubleClick)
{
    model.held |= button;
    QMouseEvent event(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at,
        form->PB->mapToGlobal(at), button, model.held, Qt::NoModifier);
    QApplication::sendEvent(form->PB, &event);

    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    const int32_t px = static_cast<int32_t>(std::floor(at.x()));
    const int32_t py = static_cast<int32_t>(std::floor(at.y()));
    const QPoint pixel(px, py);
    const bool overBox = QRect(QPoint(0, 0), model.size).contains(pixel)
        && !form->Button1->geometry().contains(pixel) && !form->Button2->geometry().contains(pixel);
    if (!overBox && !model.leftHeld)
        return;
    if (button == Qt::LeftButton)
        model.leftHeld = true;
    if (model.selected < 1 || model.selected > SourceSlots)
        return;
    model.x[model.selected] = px;
    model.y[model.selected] = py;
    model.Click(model.mode == MapMode::Threshold ? 2 : 1);
}

void RandomEventsTest::Release(Qt::MouseButton button, QPointF at)
{
    model.held &= ~Qt::MouseButtons(button);
    QMouseEvent event(QEvent::MouseButtonRelease, at, form->PB->mapToGlobal(at), button, model.held,
        Qt::NoModifier);
    QApplication::sendEvent(form->PB, &event);
    if (button == Qt::LeftButton)
        model.leftHeld = false;
}

void RandomEventsTest::CompareState(int event, const char *what)
{
    const QString where = QString("event %1 (%2)").arg(event).arg(what);
    QVERIFY2(SelectedSource == model.selected, qPrintable(where));
    for (int k = 1; k <= SourceSlots; ++k) {
        QVERIFY2(SourceX[k] == model.x[k] && SourceY[k] == model.y[k],
            qPrintable(where + QString(": slot %1").arg(k)));
    }
    QVERIFY2(RenderMode == model.mode, qPrintable(where));
    QVERIFY2(form->Caption() == model.caption,
        qPrintable(where + ": caption " + form->Caption() + ", expected " + model.caption));
    // The window's focused button, which keeps the focus while the window is not active.
    QVERIFY2(form->focusWidget() == Button(model.focus),
        qPrintable(where + ": focus on "
            + (form->focusWidget() ? form->focusWidget()->objectName() : QString("nothing"))));
}

void RandomEventsTest::ComparePicture(int event)
{
    const QImage shown = form->PB->Picture();
    QCOMPARE(shown.size(), model.size);
    if (model.background) {
        const QRgb background = form->PB->palette().color(QPalette::Window).rgb();
        for (int y = 0; y < shown.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                if (line[x] != background)
                    QFAIL(qPrintable(QString("event %1: pixel %2,%3 is not the background")
                                         .arg(event)
                                         .arg(x)
                                         .arg(y)));
            }
        }
        return;
    }
    const auto keepX = SourceX;
    const auto keepY = SourceY;
    SourceX = model.pictureX;
    SourceY = model.pictureY;
    const QString difference = DifferenceFromRender(shown, model.pictureMode);
    SourceX = keepX;
    SourceY = keepY;
    if (!difference.isEmpty())
        QFAIL(qPrintable(QString("event %1: %2").arg(event).arg(difference)));
}

void RandomEventsTest::RandomEventsFollowTheRules()
{
    const QByteArray seedText = qgetenv("FIELDMAP_RANDOM_SEED");
    const uint32_t seed = seedText.isEmpty() ? 20261215u : seedText.toUInt();
    qInfo("seed %u (set FIELDMAP_RANDOM_SEED to replay)", seed);
    std::mt19937 random(seed);
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };

    const std::vector<Key> keys = Keys();
    const double extremes[] = { -40000, 40000, -32768, 32767, -32769, 32768, -1, 0, -0.5, 2.5 };
    const QSize sizes[] = { { 0, 0 }, { 1, 1 }, { 37, 23 }, { 481, 377 }, { 482, 378 },
        { 640, 480 } };
    const Qt::MouseButton buttons[] = { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
        Qt::BackButton };

    for (int event = 1; event <= Events; ++event) {
        const int kind = event % 1000 == 500 ? 99 : pick(100);
        const char *what = "";
        if (kind < 40) {
            const Key &key = keys[static_cast<size_t>(pick(int(keys.size())))];
            const bool repeat = chance(20);
            KeyDown(key, repeat);
            if (chance(70))
                KeyUp(key);
            what = "key";
        } else if (kind < 75) {
            // Presses over the drawing area, and now and then anywhere at all.
            const Qt::MouseButton button = buttons[pick(4)];
            QPointF at(
                pick(std::max(1, model.size.width())), pick(std::max(1, model.size.height())));
            if (chance(25))
                at = QPointF(extremes[pick(10)], extremes[pick(10)]);
            if (model.held & button) {
                Release(button, at);
                what = "release";
            } else {
                Press(button, at, chance(15));
                if (chance(60))
                    Release(button, at);
                what = "press";
            }
        } else if (kind < 90) {
            const int number = 1 + pick(2);
            if (chance(50) || model.held) {
                Button(number)->Click();
                model.Click(number);
                what = "programmatic click";
            } else {
                QTest::mouseClick(Button(number), Qt::LeftButton);
                model.Focus(number);
                model.Click(number);
                what = "user click";
            }
        } else {
            // The area is 4K at a few fixed points of the run, for a few events each: every
            // render there is costly.
            const QSize size = event % 1000 == 500 ? Large : sizes[pick(int(std::size(sizes)))];
            form->resize(size);
            const QSize now = form->PB->size();
            QCOMPARE(now, form->size());
            if (now != model.size)
                model.background = true;
            model.size = now;
            // A window of no size is not shown. Back from there, show it again and give it the
            // focus, as a window manager would (the offscreen platform does not by itself).
            if (!now.isEmpty() && !form->isActiveWindow()) {
                form->hide();
                form->show();
                QApplication::setActiveWindow(form.get());
                QVERIFY(QTest::qWaitForWindowActive(form.get()));
                QVERIFY(form->isActiveWindow());
            }
            what = "resize";
        }
        CompareState(event, what);
        if (QTest::currentTestFailed())
            return;
        const bool large = model.size == Large;
        if (event % CheckpointEvery == 0 || (large && chance(30))) {
            ComparePicture(event);
            if (QTest::currentTestFailed())
                return;
        }
        if (large && chance(30)) {
            form->resize(482, 378);
            model.background = true;
            model.size = form->PB->size();
        }
    }
    // Let go of whatever is still held.
    for (Qt::MouseButton button : buttons) {
        if (model.held & button)
            Release(button, QPointF(0, 0));
    }
    ComparePicture(Events);
}

QTEST_MAIN(RandomEventsTest)
#include "random_events_test.moc"
