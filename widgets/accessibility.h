#pragma once

// What assistive technologies (screen readers, through AT-SPI on Linux) are told about the
// widget layer. Qt makes these descriptions only when an assistive client asks for them.
//
// - A TForm is a frame (a window with a title, not a layout filler), named by its caption; its
//   hit test finds the child on top, as the mouse does, so a button over the drawing area is
//   found as the button.
// - A TPaintBox is an image, with the accessible name and description its owner gives it.
// - A TAnnouncer is a notification, spoken by screen readers as it is shown.

// Installs the descriptions above. Call once, before any window is shown.
void InstallAccessibility();
