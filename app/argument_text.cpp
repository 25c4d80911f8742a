#include "app/argument_text.h"

#include <QStringView>

#include <cstdint>
#include <optional>

namespace {

// Kept bytes: U+DC80 + byte, which no valid UTF-8 gives (surrogates are not encoded in it).
constexpr char16_t KeptByteBase = 0xdc00;

// The byte that a code unit keeps apart, if it is one.
std::optional<uint8_t> KeptByte(char16_t unit)
{
    if (unit >= KeptByteBase + 0x80 && unit <= KeptByteBase + 0xff)
        return static_cast<uint8_t>(unit - KeptByteBase);
    return std::nullopt;
}

// The length of the valid UTF-8 sequence that starts at bytes[i], or 0.
int ValidSequence(const QByteArray &bytes, qsizetype i)
{
    const auto byte = [&](qsizetype at) {
        return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : uint8_t { 0 };
    };
    const uint8_t lead = byte(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    uint8_t low = 0x80; // the second byte's range, which rules out overlong forms and surrogates
    uint8_t high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf)
            return 0;
    }
    return length;
}

} // namespace

QString ArgumentText(const QByteArray &argument)
{
    QString text;
    for (qsizetype i = 0; i < argument.size();) {
        const int length = ValidSequence(argument, i);
        if (length == 0) {
            text.append(QChar(KeptByteBase + static_cast<uint8_t>(argument[i])));
            ++i;
            continue;
        }
        text.append(QString::fromUtf8(argument.constData() + i, length));
        i += length;
    }
    return text;
}

QByteArray ArgumentBytes(const QString &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (const std::optional<uint8_t> kept = KeptByte(unit)) {
            bytes.append(static_cast<char>(*kept));
            continue;
        }
        // A character, or a pair of surrogates that make one.
        const qsizetype length =
            QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                                : 1;
        bytes.append(QStringView(text).mid(i, length).toUtf8());
        i += length - 1;
    }
    return bytes;
}

QString Printable(const QString &text)
{
    QString printable;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (const std::optional<uint8_t> kept = KeptByte(unit)) {
            printable += QStringLiteral("\\x%1").arg(*kept, 2, 16, QLatin1Char('0'));
        } else if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f)) {
            printable += QStringLiteral("\\x%1").arg(uint(unit), 2, 16, QLatin1Char('0'));
        } else {
            printable += QChar(unit);
        }
    }
    return printable;
}
