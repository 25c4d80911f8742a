#pragma once

// Files replaced whole or not at all, the way an export writes its map.

#include "app/file_calls.h"

#include <QByteArray>
#include <QString>

// Puts data in the file named path (the bytes of the name as given), so that the name holds
// either what it held before or the whole of data, on the disk, never anything in between.
//
// The data go to a new file beside it that is written, flushed to the disk, given the mode of
// the file it replaces (or the mode a new file gets), and renamed to path; the folder is then
// flushed too, where it can be read. Where the file system has unnamed files (O_TMPFILE) and
// /proc or the capability CAP_DAC_READ_SEARCH lets one be linked, the new file is unnamed until
// it is on the disk, and named just before the rename. A path that names something other than a
// regular file (a folder, a device, a FIFO, a socket) or a symbolic link is refused and left as
// it is: the file replaced is always the one the name itself holds, never one a link leads to.
// If a signal that would end the process by its default action comes during the write, the new
// file is removed first. A write past the process's file size limit is an error like any other.
//
// Returns true once the file is on the disk under its name; otherwise false, with error saying
// why in the system's words ("No space left on device", "Permission denied", ...), path as it
// was and nothing else left behind; but where the folder cannot be flushed after the rename,
// false with the file replaced, and error saying so.
//
// The files are opened, written, flushed, closed and renamed through calls.
bool ReplaceFile(const QByteArray &path, const QByteArray &data, QString &error,
    FileCalls &calls = SystemFileCalls());
