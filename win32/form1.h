#pragma once

// The main window as a native Win32 window. The client area is the drawing area PB, which is
// no window of its own, as on the platform the window was designed for; Button1 and Button2 are
// BUTTON children over it. The form previews every key-down of the message loop, takes Tab,
// the arrows and Enter for its own dialog navigation (DialogKeyOf) and hands every other key to
// FormKeyDown before the focused button gets it. What each event does is the window's rules
// (rules/rules.h); this class forwards to them and shows what they return.

#include "raster/level_picture.h"
#include "rules/rules.h"

#include <windows.h>

#include <cstdint>

class TForm1
{
public:
    // Creates the window, hidden, at its designed place and size on the primary display.
    // Returns false where Windows refuses.
    bool Create(HINSTANCE instance, int showCommand);

    // For each message of the message loop: key preview and dialog navigation. Returns true where
    // the form took the key, which is then not dispatched.
    bool PreviewMessage(const MSG &message);

    void Button1Click();
    void Button2Click();
    void FormKeyDown(uint16_t &key);
    // A press at (x, y) in map pixels of the drawing area.
    void PBMouseDown(int32_t x, int32_t y);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l);

    // The handler of both map buttons: draws the map of this mode on PB.
    void DrawMap(MapMode mode);
    void FocusNextButton(bool forward);
    // Places the buttons and their font for the window's current dpi.
    void LayOut();
    // Fits PB's picture to the client area; a new size clears it to the button face.
    void FitPicture();
    void Paint();
    void ShowCaption();
    // Device pixels per map pixel: a map pixel is a pixel at 96 dpi.
    double Scale() const { return dpi / 96.0; }

    HWND form = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HFONT font = nullptr;
    int32_t dpi = 96;
    // The button that had the focus when the window was last deactivated.
    HWND focusedButton = nullptr;

    WindowRules rules;
    // PB's picture, in map pixels.
    LevelPicture picture;
};
