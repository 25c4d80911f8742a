#include "app/form1.h"

#include "app/client_size.h"
#include "render/render.h"
#include "rules/layout.h"
#include "rules/spoken.h"
#include "widgets/announcer.h"
#include "widgets/button.h"

#include <QResizeEvent>

#include <iterator>
#include <utility>

TForm1 *Form1 = nullptr;

namespace {

// The window as designed (rules/layout.h: its client area, caption and buttons, from the bottom
// of the stack up), and here what only a desktop window has: the position of its frame on the
// screen, and the member and handler of each button of MapButtons.
constexpr QPoint FramePosition(161, 106);

struct ButtonWiring
{
    TButton *TForm1::*member;
    void (TForm1::*onClick)(QObject *);
};

constexpr ButtonWiring Wiring[] = {
    { &TForm1::Button1, &TForm1::Button1Click },
    { &TForm1::Button2, &TForm1::Button2Click },
};
static_assert(std::size(Wiring) == std::size(MapButtons));

} // namespace

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    setObjectName("Form1");
    SetCaption(QString::fromLatin1(FormCaption));
    resize(ClientSize);
    move(FramePosition);
    OnKeyDown = [this](QObject *sender, uint16_t &key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };

    PB = new TPaintBox(this);
    PB->setObjectName("PB");
    PB->SetAlign(TAlign::Client);
    PB->OnMouseDown = [this](QObject *sender, TMouseButton button, TShiftState shift, int32_t x,
                          int32_t y) { PBMouseDown(sender, button, shift, x, y); };

    for (int order = 0; order < static_cast<int>(std::size(MapButtons)); ++order) {
        const MapButton &layout = MapButtons[order];
        auto *button = new TButton(this);
        button->setObjectName(QString::fromLatin1(layout.caption));
        button->setText(QString::fromLatin1(layout.caption));
        button->setGeometry(
            QRect(layout.box.left, layout.box.top, layout.box.width, layout.box.height));
        button->TabOrder = order;
        button->OnClick = [this, onClick = Wiring[order].onClick](
                              QObject *sender) { (this->*onClick)(sender); };
        button->setAccessibleName(
            QString::fromStdString(MapButtonName(layout.caption, layout.map)));
        button->setAccessibleDescription(QString::fromStdString(MapButtonDescription(layout.map)));
        this->*Wiring[order].member = button;
    }
    PB->setAccessibleName(QString::fromLatin1(FieldMapName));
    announcer = new TAnnouncer(this);
    UpdateSpoken();
    setTabOrder(Button1, Button2);
    // The first button in tab order has the focus when the window first becomes active.
    Button1->setFocus();
}

void TForm1::Button1Click(QObject *)
{
    RenderFieldMap(GreyMap, PB->Canvas());
    mapCleared = false;
    spoken.drawn = true;
    ScheduleSpokenUpdate();
}

void TForm1::Button2Click(QObject *)
{
    RenderFieldMap(ThresholdMap, PB->Canvas());
    mapCleared = false;
    spoken.drawn = true;
    ScheduleSpokenUpdate();
}

void TForm1::FormKeyDown(QObject *, uint16_t &key, TShiftState)
{
    if (ChooseSlot(key)) {
        spoken.slotChosen = true;
        ScheduleSpokenUpdate();
    }
    SetCaption(QString::fromStdString(SlotCaption()));
}

void TForm1::PBMouseDown(QObject *, TMouseButton, TShiftState, int32_t x, int32_t y)
{
    if (!MoveChosenSource(x, y)) {
        // Nothing moves and nothing is drawn; only a screen reader is told why.
        spoken.nothingMoved = true;
        ScheduleSpokenUpdate();
        return;
    }
    spoken.movedSlot = SelectedSource;
    ScheduleSpokenUpdate();
    if (MapToRedraw() == ThresholdMap)
        Button2->Click();
    else
        Button1->Click();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    // The drawing area follows the window's size, and a new size clears its picture.
    if (event->size() != event->oldSize()) {
        mapCleared = true;
        ScheduleSpokenUpdate();
    }
}

void TForm1::ScheduleSpokenUpdate()
{
    // Once the input that changed something has been handled: a press both moves a source and
    // draws, and is told in one message.
    if (!spokenPending) {
        spokenPending = true;
        QMetaObject::invokeMethod(this, &TForm1::UpdateSpoken, Qt::QueuedConnection);
    }
}

void TForm1::UpdateSpoken()
{
    const SpokenChanges changes = std::exchange(spoken, {});
    spokenPending = false;
    const QString description = QString::fromStdString(MapDescription(
        RenderMode, mapCleared, PB->width(), PB->height(), SourceX, SourceY, SelectedSource));
    // Qt tells screen readers of the changes. The buttons' bar carries the same sentence, so
    // that where-am-I on either button speaks it.
    PB->setAccessibleDescription(description);
    SetButtonBarName(description);
    const std::string announcement =
        Announcement(changes, SourceX, SourceY, SelectedSource, RenderMode);
    if (!announcement.empty())
        announcer->Announce(QString::fromStdString(announcement));
}
