#pragma once

#include "app/form1.h"
#include "field/field.h"
#include "render/render.h"

#include <memory>

// For tests: the program's state back at its start values and a new main window, set as Form1
// and shown, as main() does. The caller waits for the window to become active.
inline std::unique_ptr<TForm1> ShowNewForm1()
{
    ResetSources();
    ResetRenderMode();
    ResetSelectedSource();
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    return form;
}
