#pragma once

#include "rules/layout.h"
#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/paint_box.h"

#include <cstdint>
#include <vector>

struct MousePress
{
    TMouseButton button;
    int32_t x;
    int32_t y;
};

// A form with two buttons over a drawing area, as the application builds it, recording what
// reaches each handler.
struct TestForm
{
    TestForm()
    {
        form.resize(300, 200);
        box = new TPaintBox(&form);
        box->SetAlign(Align::Client);
        first = NewButton(0);
        second = NewButton(1);
        form.OnKeyDown = [this](QObject *, uint16_t &key, TShiftState) { keys.push_back(key); };
        first->OnClick = [this](QObject *) { clicks.push_back(first); };
        second->OnClick = [this](QObject *) { clicks.push_back(second); };
        box->OnMouseDown = [this](
                               QObject *, TMouseButton button, TShiftState, int32_t x, int32_t y) {
            presses.push_back({ button, x, y });
        };
        first->setFocus();
    }

    // The button at place in tab order, where the window has it.
    TButton *NewButton(int place)
    {
        const Box &box = MapButtons[place].box;
        auto *button = new TButton(&form);
        button->setGeometry(box.left, box.top, box.width, box.height);
        button->TabOrder = place;
        return button;
    }

    TForm form;
    TPaintBox *box = nullptr;
    TButton *first = nullptr;
    TButton *second = nullptr;
    std::vector<uint16_t> keys;
    std::vector<TButton *> clicks;
    std::vector<MousePress> presses;
};
