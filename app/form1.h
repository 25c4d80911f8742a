#pragma once

// The main window. TForm1 holds the drawing area PB and the two buttons above it:
// Button1 draws the grey map and Button2 the threshold map on PB's canvas (RenderFieldMap).
// FormKeyDown sees every key-down the window's dialog navigation leaves over: the digit keys
// choose a source slot, shown in the caption. PBMouseDown moves the chosen source to a press on
// the drawing area and redraws the map drawn last by clicking its button. The layout lives in
// one table in form1.cpp. For screen readers, the drawing area's description and the name of
// the buttons' bar state the map, its size, the sources and the chosen slot; each change, and
// each press that moves nothing, is announced (rules/spoken.h). The rules themselves, which a
// key, a press and the map drawn last follow, live apart from any toolkit in rules/rules.h.

#include "rules/rules.h"
#include "rules/spoken.h"
#include "widgets/form.h"
#include "widgets/paint_box.h"

#include <cstdint>

class TAnnouncer;
class TButton;

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    TButton *Button1 = nullptr;
    TPaintBox *PB = nullptr;
    TButton *Button2 = nullptr;

    void Button1Click(QObject *sender);
    void Button2Click(QObject *sender);
    void FormKeyDown(QObject *sender, uint16_t &key, TShiftState shift);
    void PBMouseDown(QObject *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ScheduleSpokenUpdate();
    // Updates the sentence screen readers read (the drawing area's description, the name of the
    // buttons' bar) and announces what changed.
    void UpdateSpoken();

    TAnnouncer *announcer = nullptr;
    // What changed since screen readers were last told, and whether they are to be told.
    SpokenChanges spoken;
    bool spokenPending = false;
    // Whether a resize has cleared the drawing area since the last map was drawn.
    bool mapCleared = false;
};

// The main window, set by main() (and by tests) while it exists.
extern TForm1 *Form1;
