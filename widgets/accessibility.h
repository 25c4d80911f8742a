#pragma once

// What assistive technologies (screen readers, through AT-SPI on Linux) are told about the
// widget layer. Qt makes these descriptions only when an assistive client asks for them.
//
// - A TForm is a frame (a window with a title, not a layout filler), named by its caption. Its
//   children come top-most first, as a reader walking them for the object under the pointer
//   expects, and its hit test takes the same walk: a button over the drawing area is found as
//   the button.
// - A TForm's buttons sit in one tool bar, named by the form's ButtonBarName. Screen readers
//   speak the tool bar around a button when asked where the focus is (Orca's where-am-I), and
//   not when the focus moves from one of its buttons to the other.
// - A TButton is a push button with a press action, as Qt's own.
// - A TPaintBox is an image, with the accessible name and description its owner gives it.
// - An Announcer is a notification, spoken by screen readers as it is shown.

class QAccessibleInterface;
class TForm;

// Installs the descriptions above. Call once, before any window is shown.
void InstallAccessibility();

// The tool bar of the form's buttons, or nullptr while no assistive technology is active.
QAccessibleInterface *ButtonBarAccessible(TForm *form);
