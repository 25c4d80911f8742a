#pragma once

// The program's exit statuses, as `fieldmap --help` and the manual page give them.
enum class ExitStatus : int {
    Success = 0,
    // No display can be opened, QT_SCALE_FACTOR leaves no usable window, or an exported map
    // cannot be held in memory or written (or the help or version cannot be printed).
    Failure = 1,
    // The command line is wrong, as GNU programs use the status.
    UsageError = 2,
};
