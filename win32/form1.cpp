/*
 * Turns Windows messages into calls on the window's rules and shows the results. Keys come first
 * through PreviewMessage, called from the message loop; the other events arrive through
 * WindowProcedure and HandleMessage. A click, or a mouse press that the rules answer with a mode,
 * ends in DrawMap, which has the rules draw into the picture and marks the window for repainting;
 * Paint later scales the picture to the screen. Positions are device pixels towards Windows and
 * map pixels towards the rules and the picture, with the current dpi converting between them, so
 * it has to be up to date before anything is laid out, fitted or painted.
 */
#include "win32/form1.h"

#include "render/render.h"
#include "rules/device_pixels.h"
#include "rules/layout.h"

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t ClassName[] = L"TForm1";
// Where the window's frame first stands on the primary display, at 96 dpi.
constexpr POINT FramePosition { 161, 106 };
// WS_CLIPCHILDREN keeps Paint, which covers the whole client area, from drawing over the buttons
// that lie on it.
constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The buttons' control ids, in tab order: neither IDOK (1) nor IDCANCEL (2), which Windows
// gives meanings of its own.
constexpr int ButtonIds[] = { 101, 102 };
// Ids, captions, boxes and button handles are matched by position, so the arrays must stay equally
// long and in the same order.
static_assert(std::size(ButtonIds) == std::size(MapButtons));

std::wstring Wide(const std::string &text)
{
    // Each char becomes one wchar_t, so a multi-byte character would come out as several wrong
    // ones.
    return { text.begin(), text.end() }; // the window's texts are ASCII
}

bool Held(int virtualKey)
{
    // The high bit of the returned SHORT means "down", which makes the value negative. The state
    // is that of the key message being processed, not of the keyboard at this instant.
    return GetKeyState(virtualKey) < 0;
}

} // namespace

bool TForm1::Create(HINSTANCE instance, int showCommand)
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassExW(&windowClass))
        return false;

    // The client area is the designed one, 482 x 378 at 96 dpi, whatever the frame: the drawing
    // area then has the size of the Qt window's, the page's and an export's.
    dpi = static_cast<int32_t>(GetDpiForSystem());
    RECT frame { 0, 0, DevicePixelsOf(ClientWidth, Scale()),
        DevicePixelsOf(ClientHeight, Scale()) };
    // The rectangle grows outwards from the client area, so left and top become negative; the
    // window's size is therefore taken below as right - left and bottom - top.
    AdjustWindowRectExForDpi(&frame, FormStyle, FALSE, 0, static_cast<UINT>(dpi));
    if (!CreateWindowExW(0, ClassName, Wide(rules.Caption()).c_str(), FormStyle,
            DevicePixelsOf(FramePosition.x, Scale()), DevicePixelsOf(FramePosition.y, Scale()),
            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this))
        return false;
    // The form handle is already set here: WM_NCCREATE and WM_CREATE are handled before
    // CreateWindowExW returns.
    ShowWindow(form, showCommand);
    return true;
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_NCCREATE) {
        auto *self = static_cast<TForm1 *>(reinterpret_cast<CREATESTRUCTW *>(l)->lpCreateParams);
        self->form = window;
        // Stored before the lookup below, so WM_NCCREATE itself already reaches HandleMessage and
        // its default branch, whose result lets the creation go on.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Null for messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO; those get the default
    // handling.
    auto *self = reinterpret_cast<TForm1 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->HandleMessage(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_CREATE: {
        // The window may stand on a monitor whose dpi differs from the system dpi that Create
        // assumed, and LayOut and FitPicture below depend on it.
        dpi = static_cast<int32_t>(GetDpiForWindow(form));
        const auto instance = reinterpret_cast<CREATESTRUCTW *>(l)->hInstance;
        HWND *buttons[] = { &Button1, &Button2 };
        for (size_t order = 0; order < std::size(MapButtons); ++order) {
            *buttons[order] = CreateWindowExW(0, L"BUTTON", Wide(MapButtons[order].caption).c_str(),
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, form,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ButtonIds[order])), instance, nullptr);
        }
        // Must be set before the window is first activated, because WM_ACTIVATE gives the focus to
        // this handle.
        focusedButton = Button1;
        LayOut();
        FitPicture();
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(w) == BN_CLICKED) {
            if (LOWORD(w) == ButtonIds[0])
                Button1Click();
            else if (LOWORD(w) == ButtonIds[1])
                Button2Click();
        }
        return 0;
    case WM_ACTIVATE:
        // The focus stays on a button: the one that had it when the window was left, Button1 when
        // it first becomes active.
        if (LOWORD(w) == WA_INACTIVE) {
            // If the focus is on neither button, the one remembered earlier is kept.
            if (HWND focus = GetFocus(); focus == Button1 || focus == Button2)
                focusedButton = focus;
        } else {
            SetFocus(focusedButton);
        }
        return 0;
    case WM_SETFOCUS:
        SetFocus(focusedButton);
        return 0;
    case WM_LBUTTONDOWN:
        // The left button captures the mouse for the drawing area until it is released, so that
        // the other buttons' presses reach it anywhere meanwhile, at positions measured from its
        // corner, negative or beyond its size.
        SetCapture(form);
        [[fallthrough]];
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // The coordinates are signed: during a capture, a press 5 pixels left of the client area
        // must arrive as -5, which LOWORD would turn into 65531.
        PBMouseDown(MapPixelOf(GET_X_LPARAM(l), Scale()), MapPixelOf(GET_Y_LPARAM(l), Scale()));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == form)
            ReleaseCapture();
        return 0;
    case WM_SIZE:
        FitPicture();
        return 0;
    case WM_DPICHANGED: {
        // Set before SetWindowPos, which sends WM_SIZE at once and so runs FitPicture. At 144 dpi
        // a client width of 723 is 482 map pixels; with the former 96 it would count as 723, a new
        // size that clears the picture.
        dpi = HIWORD(w);
        const RECT &suggested = *reinterpret_cast<const RECT *>(l);
        SetWindowPos(form, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
            suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // WM_SIZE does not place the buttons, and it is not sent when the client size stays the
        // same, so both calls are needed here.
        LayOut();
        FitPicture();
        // FitPicture invalidates nothing when the size in map pixels is unchanged, yet the same
        // picture has to be shown at the new scale.
        InvalidateRect(form, nullptr, FALSE);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        Paint();
        return 0;
    case WM_DESTROY:
        if (font)
            DeleteObject(font);
        // Makes GetMessageW return 0, which ends the message loop.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(form, message, w, l);
    }
}

bool TForm1::PreviewMessage(const MSG &message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    // Only keys meant for the form or a direct child are previewed.
    if (message.hwnd != form && GetParent(message.hwnd) != form)
        return false;
    uint16_t key = static_cast<uint16_t>(message.wParam);
    const DialogKey dialogKey = DialogKeyOf(key, Held(VK_SHIFT), Held(VK_CONTROL), Held(VK_MENU));
    switch (dialogKey) {
    case DialogKey::NextButton:
    case DialogKey::PreviousButton:
        FocusNextButton(dialogKey == DialogKey::NextButton);
        return true;
    case DialogKey::PressButton:
        // At once, on the key-down and again on each repeat: a click without the pressed look.
        if (GetFocus() == Button1)
            Button1Click();
        else if (GetFocus() == Button2)
            Button2Click();
        return true;
    case DialogKey::None:
        break;
    }
    FormKeyDown(key);
    // The key is still dispatched, so Space, for example, can press the focused button and come
    // back as WM_COMMAND.
    return false;
}

void TForm1::Button1Click()
{
    DrawMap(MapMode::Grey);
}

void TForm1::Button2Click()
{
    DrawMap(MapMode::Threshold);
}

void TForm1::FormKeyDown(uint16_t &key)
{
    rules.FormKeyDown(key);
    ShowCaption();
}

void TForm1::PBMouseDown(int32_t x, int32_t y)
{
    // The programmatic click: the handler at once, the focus left where it is.
    if (const MapMode mode = rules.PBMouseDown(x, y); mode == MapMode::Threshold)
        Button2Click();
    else if (mode == MapMode::Grey)
        Button1Click();
}

void TForm1::DrawMap(MapMode mode)
{
    rules.DrawMap(mode, picture);
    // Only marks the client area; the drawing on screen follows with the next WM_PAINT.
    InvalidateRect(form, nullptr, FALSE);
}

void TForm1::FocusNextButton(bool forward)
{
    const HWND buttons[] = { Button1, Button2 };
    const HWND focus = GetFocus();
    // -1 stands for the focus being on neither button.
    const int focused = focus == Button1 ? 0 : focus == Button2 ? 1 : -1;
    SetFocus(buttons[FocusedAfter(focused, static_cast<int>(std::size(buttons)), forward)]);
    // Keyboard navigation shows where the focus is, as in a dialog.
    SendMessageW(form, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void TForm1::LayOut()
{
    // The system's message font, at the window's dpi.
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The metrics are for the system dpi. With a system at 96 and the window at 144, a height of
    // -12 becomes -18.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, dpi, static_cast<int>(GetDpiForSystem()));
    // The buttons use the font without owning it, so the former one is deleted only after both
    // have the new one.
    HFONT former = font;
    font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HWND buttons[] = { Button1, Button2 };
    for (size_t order = 0; order < std::size(MapButtons); ++order) {
        const Box &box = MapButtons[order].box;
        const int32_t left = DevicePixelsOf(box.left, Scale());
        const int32_t top = DevicePixelsOf(box.top, Scale());
        // The size is the difference of two converted edges, so rounding does not shift the right
        // or bottom edge from where its map position falls.
        MoveWindow(buttons[order], left, top, DevicePixelsOf(box.left + box.width, Scale()) - left,
            DevicePixelsOf(box.top + box.height, Scale()) - top, TRUE);
        SendMessageW(buttons[order], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (former)
        DeleteObject(former);
}

void TForm1::FitPicture()
{
    RECT client;
    GetClientRect(form, &client);
    const int32_t width = MapSizeOf(client.right, Scale());
    const int32_t height = MapSizeOf(client.bottom, Scale());
    if (!rules.Resize(width, height))
        return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // COLORREF keeps red in its lowest byte, so the channels are taken apart and packed anew for
    // the picture.
    picture.Reset(width, height, PackedRgb(GetRValue(face), GetGValue(face), GetBValue(face)));
    InvalidateRect(form, nullptr, FALSE);
}

void TForm1::Paint()
{
    PAINTSTRUCT paint;
    // Called even when there is nothing to draw: it validates the update region, without which
    // WM_PAINT would keep coming.
    const HDC dc = BeginPaint(form, &paint);
    RECT client;
    GetClientRect(form, &client);
    RECT part;
    // An empty picture would give the clamps below an upper bound of -1, under their lower bound.
    if (picture.Width() > 0 && picture.Height() > 0
        && IntersectRect(&part, &paint.rcPaint, &client)) {
        // The map pixels the part's device pixels show, painted, then spread over them.
        const auto mapRange = [this](LONG first, LONG end, int32_t size) {
            // The end of a part is exclusive, while the returned range includes both its ends. At
            // scale 1.5, device pixels 3 to 8 (end 9) show map pixels 2 to 5, four in all. The
            // clamp keeps a last device pixel that maps past the picture's edge inside it.
            return std::pair { std::clamp(MapPixelOf(first, Scale()), 0, size - 1),
                std::clamp(MapPixelOf(end - 1, Scale()), 0, size - 1) };
        };
        const auto [mapLeft, mapRight] = mapRange(part.left, part.right, picture.Width());
        const auto [mapTop, mapBottom] = mapRange(part.top, part.bottom, picture.Height());
        const int32_t mapWidth = mapRight - mapLeft + 1;
        const int32_t mapHeight = mapBottom - mapTop + 1;
        std::vector<uint32_t> map(static_cast<size_t>(mapWidth) * static_cast<size_t>(mapHeight));
        picture.Paint(mapLeft, mapTop, mapWidth, mapHeight, map.data(), mapWidth);

        const int32_t columns = part.right - part.left;
        const int32_t rows = part.bottom - part.top;
        std::vector<uint32_t> pixels(static_cast<size_t>(columns) * static_cast<size_t>(rows));
        // The map's own origin goes along with the part's, so that a partial repaint lines up with
        // what is already on screen.
        ExpandToDevice({ { map.data(), mapWidth }, mapLeft, mapTop, mapWidth, mapHeight }, Scale(),
            part.left, part.top, columns, rows, { pixels.data(), columns });
        BITMAPINFO bitmap {};
        bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
        bitmap.bmiHeader.biWidth = columns;
        bitmap.bmiHeader.biHeight = -rows; // top-down
        bitmap.bmiHeader.biPlanes = 1;
        // At 32 bits a row needs no padding, so the rows of the vector can be passed as they are.
        bitmap.bmiHeader.biBitCount = 32;
        bitmap.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, part.left, part.top, static_cast<DWORD>(columns),
            static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows), pixels.data(), &bitmap,
            DIB_RGB_COLORS);
    }
    EndPaint(form, &paint);
}

void TForm1::ShowCaption()
{
    SetWindowTextW(form, Wide(rules.Caption()).c_str());
}
