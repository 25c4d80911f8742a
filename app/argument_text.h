#pragma once

// Command-line arguments, which are bytes, as text and back, and text fit for a one-line
// message.

#include <QByteArray>
#include <QString>

// An argument's bytes as text: UTF-8, with each byte that is not part of valid UTF-8 kept as
// the lone surrogate U+DC80 + byte, so that ArgumentBytes gives the same bytes back whatever
// they are and whatever the locale. A file name is bytes, and two names stay two files.
QString ArgumentText(const QByteArray &argument);

// The bytes that ArgumentText took the text from.
QByteArray ArgumentBytes(const QString &text);

// The text for a message on one line: control characters, and the bytes ArgumentText kept
// apart, written as \xNN.
QString Printable(const QString &text);
