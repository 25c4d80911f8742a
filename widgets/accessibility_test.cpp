/*
 * Checks the accessibility tree on a real, shown form, asking through Qt's own lookup as an
 * assistive client would. The factory is installed once for the run, while each test gets a fresh
 * TestForm, so changes to the stack, the bar's name or a button's state don't carry over. The
 * tests cover the order of children, the hit test, the bar's name and bounds, and the press
 * action.
 */
#include "widgets/accessibility.h"

#include "widgets/announcer.h"
#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/paint_box.h"
#include "widgets/test_form.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <memory>

namespace {

QAccessibleInterface *Describe(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The parent's children as their objects, or their roles where they have none.
QList<QVariant> Children(const QAccessibleInterface *parent)
{
    QList<QVariant> children;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QAccessibleInterface *child = parent->child(i);
        children.append(
            child->object() ? QVariant::fromValue(child->object()) : QVariant(int(child->role())));
    }
    return children;
}

// Whether each child names the parent as its own, at its own index.
bool KnowsItsPlace(QAccessibleInterface *parent)
{
    // Walking down and walking up are answered by different classes, so both directions are
    // compared.
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (child->parent() != parent || parent->indexOfChild(child) != i)
            return false;
    }
    return true;
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ChildrenComeTopMostFirst();
    void HitTestFindsTheWidgetOnTop_data();
    void HitTestFindsTheWidgetOnTop();
    void BarIsNamedByTheForm();
    void PressActionClicksTheButton();

private:
    std::unique_ptr<TestForm> t;
    // Owned by the form in t, so valid only until cleanup().
    Announcer *announcer = nullptr;
};

void AccessibilityTest::initTestCase()
{
    InstallAccessibility();
}

void AccessibilityTest::init()
{
    // As the application builds it: the buttons named by their captions, an announcer on top.
    t = std::make_unique<TestForm>();
    t->box->setObjectName("PB");
    t->first->setObjectName("First");
    t->first->setText("First");
    t->second->setObjectName("Second");
    t->second->setText("Second");
    announcer = new Announcer(&t->form);
    t->form.show();
    // The hit tests need the window in place on the screen, and skip widgets that aren't visible.
    QVERIFY(QTest::qWaitForWindowExposed(&t->form));
}

void AccessibilityTest::cleanup()
{
    t.reset();
}

void AccessibilityTest::ChildrenComeTopMostFirst()
{
    QAccessibleInterface *frame = Describe(&t->form);
    QCOMPARE(frame->role(), QAccessible::Window);
    // The announcer is still hidden here but listed all the same: only the hit test leaves out
    // invisible children. The two buttons count as one entry.
    QCOMPARE(Children(frame),
        QList<QVariant>({ QVariant::fromValue<QObject *>(announcer), int(QAccessible::ToolBar),
            QVariant::fromValue<QObject *>(t->box) }));
    QVERIFY(KnowsItsPlace(frame));

    QAccessibleInterface *bar = frame->child(1);
    QCOMPARE(Children(bar),
        QList<QVariant>({ QVariant::fromValue<QObject *>(t->second),
            QVariant::fromValue<QObject *>(t->first) }));
    QVERIFY(KnowsItsPlace(bar));
    QCOMPARE(Describe(t->first)->role(), QAccessible::Button);
    QCOMPARE(Describe(t->first)->text(QAccessible::Name), QString("First"));

    // The stack decides: the drawing area raised over the buttons comes before their bar.
    t->box->raise();
    // The order is now box, announcer, bar, which the same frame reports because it keeps no list
    // of its children.
    QCOMPARE(frame->child(0)->object(), t->box);
    QCOMPARE(frame->child(2)->role(), QAccessible::ToolBar);
    QVERIFY(KnowsItsPlace(frame));
}

void AccessibilityTest::HitTestFindsTheWidgetOnTop_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("found");

    QTest::newRow("first button") << QPoint(85, 28) << "First";
    QTest::newRow("its corner") << QPoint(48, 16) << "First";
    // The last pixel of the buttons' bounds, which start at (48, 16) and measure 171 by 25: 48 +
    // 171 - 1 = 218 and 16 + 25 - 1 = 40.
    QTest::newRow("second button") << QPoint(218, 40) << "Second";
    // Inside the bar's bounds but on no button, so the walk must pass over the bar and reach the
    // box.
    QTest::newRow("between the buttons") << QPoint(133, 28) << "PB";
    // Row 41 is the first one past the buttons.
    QTest::newRow("below them") << QPoint(85, 41) << "PB";
    QTest::newRow("drawing area") << QPoint(0, 0) << "PB";
}

void AccessibilityTest::HitTestFindsTheWidgetOnTop()
{
    QFETCH(QPoint, point);
    QFETCH(QString, found);

    // As Qt's AT-SPI bridge answers a reader: down from the window to the deepest child there.
    const QPoint global = t->form.mapToGlobal(point);
    QAccessibleInterface *hit = Describe(&t->form);
    // For a button this goes from frame to bar to button, and ends there because a button has no
    // children to offer.
    while (QAccessibleInterface *child = hit->childAt(global.x(), global.y()))
        hit = child;
    // The bar has no object, so a walk that stopped at the bar would fail here.
    QVERIFY(hit->object());
    QCOMPARE(hit->object()->objectName(), found);
}

void AccessibilityTest::BarIsNamedByTheForm()
{
    t->form.SetButtonBarName("Where things stand");
    // The announcer is child 0, so the bar is child 1.
    QAccessibleInterface *bar = Describe(&t->form)->child(1);
    QCOMPARE(bar->text(QAccessible::Name), QString("Where things stand"));
    // One rectangle around both buttons, the gap between them included.
    QCOMPARE(bar->rect(), QRect(t->form.mapToGlobal(QPoint(48, 16)), QSize(171, 25)));
    QVERIFY(!bar->state().focusable);
}

void AccessibilityTest::PressActionClicksTheButton()
{
    QAccessibleActionInterface *actions = Describe(t->first)->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The click comes only after the button has been shown pressed for a moment, so the count is
    // polled.
    QTRY_COMPARE(t->clicks.size(), size_t(1));
    t->first->setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Leaves time for a delayed click to arrive, so that the unchanged count proves the disabled
    // button made none.
    QTest::qWait(300);
    QCOMPARE(t->clicks.size(), size_t(1));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
