#include "app/form1.h"

#include "field/field.h"
#include "render/render.h"
#include "widgets/button.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <memory>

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

private:
    QRgb Shown(int x, int y) const { return form->PB->Picture().pixel(x, y); }
    QRgb Background() const { return form->palette().color(QPalette::Window).rgb(); }

    std::unique_ptr<TForm1> form;
};

void Form1Test::init()
{
    ResetSources();
    ResetRenderMode();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void Form1Test::cleanup()
{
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
    QCOMPARE(RenderMode, 0);
}

void Form1Test::ButtonsDrawTheirMaps_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("color");

    QTest::addRow("grey origin") << 1 << QPoint(0, 0) << QColor(186, 186, 186);
    QTest::addRow("grey bottom right") << 1 << QPoint(481, 377) << QColor(231, 231, 231);
    QTest::addRow("grey saturated") << 1 << QPoint(101, 100) << QColor(Qt::black);
    QTest::addRow("grey marker 2") << 1 << QPoint(270, 200) << QColor(Qt::white);
    QTest::addRow("threshold red") << 2 << QPoint(196, 100) << QColor(Qt::red);
    QTest::addRow("threshold black") << 2 << QPoint(197, 100) << QColor(Qt::black);
    QTest::addRow("threshold marker 3") << 2 << QPoint(100, 300) << QColor(Qt::yellow);
}

void Form1Test::ButtonsDrawTheirMaps()
{
    QFETCH(int, button);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, color);

    QTest::mouseClick(button == 1 ? form->Button1 : form->Button2, Qt::LeftButton);
    QCOMPARE(Shown(pixel.x(), pixel.y()), color.rgb());
    QCOMPARE(RenderMode, button);
    QCOMPARE(form->Caption(), QString("Form1"));
}

void Form1Test::EnterDrawsTheGreyMapAndKeepsTheCaption()
{
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    QCOMPARE(RenderMode, GreyMap);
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
    QCOMPARE(QApplication::focusWidget(), form->Button2);
    QCOMPARE(form->Caption(), QString("Form1"));
    QCOMPARE(RenderMode, 0);
}

void Form1Test::ResizeClearsTheMapUntilTheNextRender()
{
    form->Button2->Click();
    form->resize(600, 400);
    const QImage cleared = form->PB->Picture();
    QCOMPARE(cleared.size(), QSize(600, 400));
    QCOMPARE(cleared.pixel(196, 100), Background());
    QCOMPARE(cleared.pixel(599, 399), Background());

    form->Button2->Click();
    QCOMPARE(Shown(196, 100), qRgb(255, 0, 0));
    QCOMPARE(Shown(599, 0), qRgb(0, 0, 0));
}

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
