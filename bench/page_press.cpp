// Not a test: the page's own work for a press, natively: Page::Press (the chosen source moved,
// the map drawn again) and Page::Pixels (the picture painted in a canvas's byte order), after a
// rest of 50 ms before each press, as a person's clicks come. The native counterpart of the
// press-to-canvas time that page_click.py measures in the browsers.
//
// Usage: page_press WIDTH HEIGHT PRESSES    prints the median in milliseconds.

#include "field/field.h"
#include "render/render.h"
#include "web/page.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: page_press WIDTH HEIGHT PRESSES\n");
        return 2;
    }
    const int32_t width = std::atoi(argv[1]);
    const int32_t height = std::atoi(argv[2]);
    const int presses = std::atoi(argv[3]);
    Page page;
    page.Resize(width, height);
    page.DrawMap(MapMode::Grey);
    page.Pixels();
    page.KeyDown("Digit1", false, false, false);
    std::vector<double> times;
    for (int i = 0; i < presses; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = std::chrono::steady_clock::now();
        page.Press(i % 2 ? width / 3 : width / 2, height / 2);
        page.Pixels();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::nth_element(times.begin(), times.begin() + presses / 2, times.end());
    std::printf("%.3f\n", times[presses / 2]);
    return 0;
}
