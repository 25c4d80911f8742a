#pragma once

// The main window. TForm1 holds the drawing area PB and the two buttons above it:
// Button1 draws the grey map and Button2 the threshold map on PB's canvas. FormKeyDown sees
// every key-down the window's dialog navigation leaves over: the digit keys choose a source
// slot, shown in the caption. PBMouseDown moves the chosen source to a press on the drawing
// area and redraws the map drawn last by clicking its button. For screen readers, the drawing
// area's description and the name of the buttons' bar state the map, its size, the sources and
// the chosen slot; each change, and each press that moves nothing, is announced. What each of
// these does is the window's rules (rules/rules.h), which this class forwards its events to.

#include "rules/rules.h"
#include "widgets/form.h"
#include "widgets/paint_box.h"

#include <cstdint>

class Announcer;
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
    TButton *AddMapButton(int order);
    // The handler of both map buttons: draws the map of this mode on PB.
    void DrawMap(MapMode mode);
    // Updates screen readers once the input being handled is done, if the rules changed what
    // they are told.
    void ScheduleSpokenUpdate();
    // Updates the sentence screen readers read (the drawing area's description, the name of the
    // buttons' bar) and announces what changed.
    void UpdateSpoken();

    WindowRules rules;
    Announcer *announcer = nullptr;
    bool spokenPending = false;
};

// The main window, set by main() (and by tests) while it exists.
extern TForm1 *Form1;
