/*
 * Runs the window for a web page: key codes, presses and resizes go in; pixels, a caption, layout
 * JSON and spoken text come out. The slot, the source tables and the render mode are globals
 * shared with the rules, while the picture, its pixel copy and the flags belong to the page.
 * DrawMap renders into the picture and marks the copy stale, and Pixels repaints it on demand.
 * Changes gather in spoken until TakeAnnouncement empties it.
 */
#include "web/page.h"

#include "field/field.h"
#include "render/render.h"
#include "rules/layout.h"
#include "rules/rules.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

// A code that the runs, the function keys and the named table all miss gives 0, which KeyDown
// treats as a key that chooses nothing.
uint16_t VirtualKeyOfCode(std::string_view code)
{
    // A key named by a prefix and one character: the digits of the number row and the keypad,
    // and the letters.
    struct Run
    {
        std::string_view prefix;
        char first;
        char last;
        uint16_t firstKey;
    };
    static constexpr Run Runs[] = {
        { "Digit", '0', '9', VirtualKey::Digit0 },
        { "Numpad", '0', '9', VirtualKey::Numpad0 },
        { "Key", 'A', 'Z', VirtualKey::LetterA },
    };
    for (const Run &run : Runs) {
        // The exact length keeps NumpadEnter and NumpadAdd out of the keypad run. Digit7 gives 48
        // + 7 = 55.
        if (code.size() == run.prefix.size() + 1 && code.starts_with(run.prefix)
            && code.back() >= run.first && code.back() <= run.last)
            return static_cast<uint16_t>(run.firstKey + (code.back() - run.first));
    }
    // The function keys F1 to F24.
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F'
        && std::all_of(code.begin() + 1, code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // At most two digits get here, so stoi cannot fail. F12 gives 112 + 12 - 1 = 123; F0 and
        // F25 give 0.
        const int number = std::stoi(std::string(code.substr(1)));
        return number >= 1 && number <= 24 ? static_cast<uint16_t>(VirtualKey::F1 + number - 1) : 0;
    }
    static constexpr std::pair<std::string_view, uint16_t> Named[] = {
        { "Backspace", 8 },
        { "Tab", VirtualKey::Tab },
        { "Enter", VirtualKey::Enter },
        { "NumpadEnter", VirtualKey::Enter },
        { "ShiftLeft", VirtualKey::Shift },
        { "ShiftRight", VirtualKey::Shift },
        { "ControlLeft", VirtualKey::Control },
        { "ControlRight", VirtualKey::Control },
        { "AltLeft", VirtualKey::Alt },
        { "AltRight", VirtualKey::Alt },
        { "Pause", 19 },
        { "CapsLock", 20 },
        { "Escape", VirtualKey::Escape },
        { "Space", VirtualKey::Space },
        { "PageUp", 33 },
        { "PageDown", 34 },
        { "End", 35 },
        { "Home", 36 },
        { "ArrowLeft", VirtualKey::Left },
        { "ArrowUp", VirtualKey::Up },
        { "ArrowRight", VirtualKey::Right },
        { "ArrowDown", VirtualKey::Down },
        { "Insert", 45 },
        { "Delete", 46 },
        { "NumpadMultiply", 106 },
        { "NumpadAdd", 107 },
        { "NumpadSubtract", 109 },
        { "NumpadDecimal", 110 },
        { "NumpadDivide", 111 },
        { "NumLock", 144 },
        { "ScrollLock", 145 },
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
    // The mask leaves six hex digits, which with the # and the terminating zero exactly fill the
    // eight chars.
    std::snprintf(background, sizeof background, "#%06x", Page::Background & 0xffffffu);
    std::string json = "{\"caption\":\"" + std::string(FormCaption) + "\",\"background\":\""
        + background + "\",\"buttons\":[";
    for (const MapButton &button : MapButtons) {
        if (&button != std::begin(MapButtons))
            json += ",";
        json += "{\"caption\":\"" + std::string(button.caption) + "\",\"left\":"
            + std::to_string(button.box.left) + ",\"top\":" + std::to_string(button.box.top)
            + ",\"width\":" + std::to_string(button.box.width) + ",\"height\":"
            + std::to_string(button.box.height) + ",\"map\":" + std::to_string(button.map)
            + ",\"name\":\"" + MapButtonName(button.caption, button.map) + "\",\"description\":\""
            + MapButtonDescription(button.map) + "\"}";
    }
    return json + "],\"mapName\":\"" + FieldMapName + "\"}";
}

void Page::Resize(int32_t width, int32_t height)
{
    // Going on with an unchanged size would wipe the map for nothing.
    if (width == Width() && height == Height())
        return;
    picture.Reset(width, height, Background);
    // The sides are converted first, so the product is not taken in int32_t, which 50000 by 50000
    // would overflow.
    pixels.assign(static_cast<size_t>(Width()) * static_cast<size_t>(Height()), 0);
    painted = false;
    cleared = true;
}

DialogKey Page::KeyDown(std::string_view code, bool shift, bool ctrl, bool alt)
{
    const uint16_t key = VirtualKeyOfCode(code);
    // Dialog keys return before the slot or the caption is touched.
    if (const DialogKey dialogKey = DialogKeyOf(key, shift, ctrl, alt);
        dialogKey != DialogKey::None)
        return dialogKey;
    if (ChooseSlot(key))
        spoken.slotChosen = true;
    // Written even when no slot was chosen: a letter pressed before any digit makes the caption 0.
    caption = SlotCaption();
    return DialogKey::None;
}

bool Page::Press(int32_t x, int32_t y)
{
    if (!MoveChosenSource(x, y)) {
        spoken.nothingMoved = true;
        return false;
    }
    // Holds one slot, so of several sources moved between two announcements the last is told.
    spoken.movedSlot = SelectedSource;
    DrawMap(MapToRedraw());
    return true;
}

void Page::DrawMap(int32_t mode)
{
    RenderFieldMap(mode, picture);
    painted = false;
    cleared = false;
    spoken.drawn = true;
}

// The pointer leads into the page's own buffer, which Resize may reallocate, so it has to be
// fetched again after a resize.
const uint32_t *Page::Pixels()
{
    if (!painted) {
        picture.Paint(0, 0, Width(), Height(), pixels.data(), Width(), PixelOrder::Rgba8);
        painted = true;
    }
    return pixels.data();
}

std::string Page::Description()
{
    return MapDescription(RenderMode, cleared, Width(), Height(), SourceX, SourceY, SelectedSource);
}

std::string Page::TakeAnnouncement()
{
    // The exchange clears the changes as it reads them, so each is told once.
    return Announcement(std::exchange(spoken, {}), SourceX, SourceY, SelectedSource, RenderMode);
}
