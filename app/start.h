#pragma once

#include <memory>

class QApplication;

// Creates the application object; the program's icon is set once the first frame is painted.
// Where no display can be opened, prints one line on stderr saying so and how to run the
// program, and ends the process with ExitStatus::Failure (Qt itself would abort with a core
// dump); so too, before Qt starts, where QT_SCALE_FACTOR leaves no usable window.
std::unique_ptr<QApplication> StartApplication(int &argc, char **argv);
