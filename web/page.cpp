/*
 * Turns a web page's events into calls on the window's rules and gives the page its layout as JSON
 * and its pixels as an array. Key names become virtual-key codes before the rules see them.
 * Drawing goes into a picture, and the pixel array is filled from it when it is next asked for.
 * The painted flag links the two: whatever changes the picture clears it.
 */
#include "web/page.h"

#include <cstdio>
#include <iterator>
#include <utility>

uint16_t VirtualKeyOfCode(std::string_view code)
{
    // The digits of the number row and of the keypad: a prefix and the digit.
    for (const auto &[prefix, zero] : { std::pair { std::string_view("Digit"), VirtualKey::Digit0 },
             std::pair { std::string_view("Numpad"), VirtualKey::Numpad0 } }) {
        // The length must be exactly the prefix plus one character, so "Digit" and "Digit10" both
        // fail. "Numpad3" gives 96 + 3 = 99, and "NumpadEnter" is too long and falls through to
        // the names below.
        if (code.size() == prefix.size() + 1 && code.starts_with(prefix) && code.back() >= '0'
            && code.back() <= '9')
            return static_cast<uint16_t>(zero + (code.back() - '0'));
    }
    // Left and right modifiers share one code, as do the two Enter keys, so the rules cannot tell
    // them apart.
    static constexpr std::pair<std::string_view, uint16_t> Named[] = {
        { "Tab", VirtualKey::Tab },
        { "Enter", VirtualKey::Enter },
        { "NumpadEnter", VirtualKey::Enter },
        { "ShiftLeft", VirtualKey::Shift },
        { "ShiftRight", VirtualKey::Shift },
        { "ControlLeft", VirtualKey::Control },
        { "ControlRight", VirtualKey::Control },
        { "AltLeft", VirtualKey::Alt },
        { "AltRight", VirtualKey::Alt },
        { "Escape", VirtualKey::Escape },
        { "Space", VirtualKey::Space },
        { "ArrowLeft", VirtualKey::Left },
        { "ArrowUp", VirtualKey::Up },
        { "ArrowRight", VirtualKey::Right },
        { "ArrowDown", VirtualKey::Down },
    };
    for (const auto &[name, key] : Named) {
        if (code == name)
            return key;
    }
    return 0;
}

std::string PageLayoutJson()
{
    // Every text here is the program's own, with no character that JSON would escape.
    char background[8];
    // The mask drops the top byte, which would otherwise add two digits: 0xffefefef becomes
    // "#efefef", seven characters that fill the buffer with the terminator.
    std::snprintf(background, sizeof background, "#%06x", Page::Background & 0xffffffu);
    std::string json = "{\"caption\":\"" + std::string(FormCaption) + "\",\"background\":\""
        + background + "\",\"buttons\":[";
    for (const MapButton &button : MapButtons) {
        // Comparing addresses finds the first button, so commas stand between entries and never
        // before the first, which JSON would reject.
        if (&button != std::begin(MapButtons))
            json += ",";
        json += "{\"caption\":\"" + std::string(button.caption) + "\",\"left\":"
            + std::to_string(button.box.left) + ",\"top\":" + std::to_string(button.box.top)
            + ",\"width\":" + std::to_string(button.box.width)
            + ",\"height\":" + std::to_string(button.box.height)
            + ",\"mode\":" + std::to_string(static_cast<int32_t>(button.mode)) + ",\"name\":\""
            + MapButtonName(button.caption, button.mode) + "\",\"description\":\""
            + MapButtonDescription(button.mode) + "\"}";
    }
    const auto key = [](DialogKey value) { return std::to_string(static_cast<int>(value)); };
    return json + "],\"mapName\":\"" + FieldMapName + "\",\"dialogKeys\":{\"NextButton\":"
        + key(DialogKey::NextButton) + ",\"PreviousButton\":" + key(DialogKey::PreviousButton)
        + ",\"PressButton\":" + key(DialogKey::PressButton) + "}}";
}

void Page::Resize(int32_t width, int32_t height)
{
    // The rules decide whether the size is new. For the same size, the map and its painted pixels
    // stay.
    if (!rules.Resize(width, height))
        return;
    picture.Reset(width, height, Background);
    // The picture is reset first because Width() and Height() read its size. Widening each factor
    // before multiplying keeps the product out of 32-bit signed arithmetic.
    pixels.assign(static_cast<size_t>(Width()) * static_cast<size_t>(Height()), 0);
    painted = false;
}

DialogKey Page::KeyDown(std::string_view code, bool shift, bool ctrl, bool alt)
{
    return rules.KeyDown(VirtualKeyOfCode(code), shift, ctrl, alt);
}

bool Page::Press(int32_t x, int32_t y)
{
    // The rules move the source and name the map to redraw; going through DrawMap also marks the
    // pixels as out of date.
    const MapMode mode = rules.PBMouseDown(x, y);
    if (mode != MapMode::NoMap)
        DrawMap(mode);
    return mode != MapMode::NoMap;
}

void Page::DrawMap(MapMode mode)
{
    rules.DrawMap(mode, picture);
    painted = false;
}

const uint32_t *Page::Pixels()
{
    // Several draws between two reads cost a single paint, and a read with no change in between
    // returns the same array untouched.
    if (!painted) {
        picture.Paint(0, 0, Width(), Height(), pixels.data(), Width(), PixelOrder::Rgba8);
        painted = true;
    }
    return pixels.data();
}
