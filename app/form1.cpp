#include "app/form1.h"

#include "app/client_size.h"
#include "render/render.h"
#include "rules/layout.h"
#include "rules/spoken.h"
#include "widgets/announcer.h"
#include "widgets/button.h"

#include <QResizeEvent>

#include <iterator>

TForm1 *Form1 = nullptr;

// Where the window's frame first stands on the screen: what only a desktop window has beyond
// the layout of rules/layout.h.
constexpr QPoint FramePosition(161, 106);

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    setObjectName("Form1");
    SetCaption(QString::fromStdString(rules.Caption()));
    resize(ClientSize);
    move(FramePosition);
    OnKeyDown = [this](QObject *sender, uint16_t &key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };

    PB = new TPaintBox(this);
    PB->setObjectName("PB");
    PB->SetAlign(Align::Client);
    PB->OnMouseDown = [this](QObject *sender, TMouseButton button, TShiftState shift, int32_t x,
                          int32_t y) { PBMouseDown(sender, button, shift, x, y); };

    // From the bottom of the stack up, as in the layout.
    Button1 = AddMapButton(0);
    Button1->OnClick = [this](QObject *sender) { Button1Click(sender); };
    Button2 = AddMapButton(1);
    Button2->OnClick = [this](QObject *sender) { Button2Click(sender); };
    static_assert(std::size(MapButtons) == 2);
    PB->setAccessibleName(QString::fromLatin1(FieldMapName));
    announcer = new Announcer(this);
    rules.Resize(PB->width(), PB->height());
    UpdateSpoken();
    setTabOrder(Button1, Button2);
    // The first button in tab order has the focus when the window first becomes active.
    Button1->setFocus();
}

TButton *TForm1::AddMapButton(int order)
{
    const MapButton &layout = MapButtons[order];
    auto *button = new TButton(this);
    button->setObjectName(QString::fromLatin1(layout.caption));
    button->setText(QString::fromLatin1(layout.caption));
    button->setGeometry(
        QRect(layout.box.left, layout.box.top, layout.box.width, layout.box.height));
    button->TabOrder = order;
    button->setAccessibleName(QString::fromStdString(MapButtonName(layout.caption, layout.mode)));
    button->setAccessibleDescription(QString::fromStdString(MapButtonDescription(layout.mode)));
    return button;
}

void TForm1::Button1Click(QObject *)
{
    DrawMap(MapMode::Grey);
}

void TForm1::Button2Click(QObject *)
{
    DrawMap(MapMode::Threshold);
}

void TForm1::DrawMap(MapMode mode)
{
    rules.DrawMap(mode, PB->Canvas());
    ScheduleSpokenUpdate();
}

void TForm1::FormKeyDown(QObject *, uint16_t &key, TShiftState)
{
    rules.FormKeyDown(key);
    SetCaption(QString::fromStdString(rules.Caption()));
    ScheduleSpokenUpdate();
}

void TForm1::PBMouseDown(QObject *, TMouseButton, TShiftState, int32_t x, int32_t y)
{
    const MapMode mode = rules.PBMouseDown(x, y);
    ScheduleSpokenUpdate();
    if (mode != MapMode::NoMap)
        (mode == MapMode::Threshold ? Button2 : Button1)->Click();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    // PB follows the window's size before this runs, and a new size clears its picture.
    rules.Resize(PB->width(), PB->height());
    ScheduleSpokenUpdate();
}

void TForm1::ScheduleSpokenUpdate()
{
    // Once the input that changed something has been handled: a press both moves a source and
    // draws, and is told in one message.
    if (rules.SpokenChanged() && !spokenPending) {
        spokenPending = true;
        QMetaObject::invokeMethod(this, &TForm1::UpdateSpoken, Qt::QueuedConnection);
    }
}

void TForm1::UpdateSpoken()
{
    spokenPending = false;
    const QString description = QString::fromStdString(rules.Description());
    // Qt tells screen readers of the changes. The buttons' bar carries the same sentence, so
    // that where-am-I on either button speaks it.
    PB->setAccessibleDescription(description);
    SetButtonBarName(description);
    const std::string announcement = rules.TakeAnnouncement();
    if (!announcement.empty())
        announcer->Announce(QString::fromStdString(announcement));
}
