#pragma once

#include <memory>

class QApplication;

// Creates the application object, with the program's icon. Where no display can be opened, prints one line on stderr
// saying so and how to run the program, and ends the process with status 1 (Qt itself would
// abort with a core dump).
std::unique_ptr<QApplication> StartApplication(int &argc, char **argv);
