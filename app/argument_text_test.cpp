#include "app/argument_text.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace {

struct BytesCase : NamedCase<BytesCase>
{
    QByteArray bytes;
    // Whether the bytes are valid UTF-8, which ArgumentText then reads as such.
    bool utf8;
};

class ArgumentBytesRoundTrip : public ::testing::TestWithParam<BytesCase>
{
};

// Whatever the bytes, the text gives them back; valid UTF-8 is read as its characters, and only
// the bytes outside it are kept apart.
TEST_P(ArgumentBytesRoundTrip, GiveTheSameBytesBack)
{
    const BytesCase &c = GetParam();
    const QString text = ArgumentText(c.bytes);
    EXPECT_EQ(ArgumentBytes(text), c.bytes);
    EXPECT_EQ(text == QString::fromUtf8(c.bytes), c.utf8) << Printable(text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentBytesRoundTrip,
    ::testing::Values(BytesCase { "Ascii", "map.png", true },
        BytesCase { "Utf8TwoBytes", "caf\xc3\xa9.png", true },
        BytesCase { "Utf8FourBytes", "\xf0\x9f\x97\xba.png", true },
        BytesCase { "HighestCodePoint", "\xf4\x8f\xbf\xbf", true },
        BytesCase { "Latin1", "caf\xe9.png", false },
        BytesCase { "LoneContinuation", "\x80x", false },
        BytesCase { "Overlong", "\xc0\xaf", false },
        BytesCase { "OverlongThreeBytes", "\xe0\x80\xaf", false },
        BytesCase { "EncodedSurrogate", "\xed\xa0\x80", false },
        BytesCase { "BeyondUnicode", "\xf4\x90\x80\x80", false },
        BytesCase { "CutShort", "a\xe2\x82", false },
        BytesCase { "EveryHighByte",
            [] {
                QByteArray all;
                for (int b = 0x80; b <= 0xff; ++b)
                    all.append(static_cast<char>(b));
                return all;
            }(),
            false }),
    CaseName());

TEST(PrintableText, EscapesControlCharactersAndKeptBytes)
{
    EXPECT_EQ(Printable(ArgumentText("a\nb\x1b\x7f\tc\xe9 caf\xc3\xa9\xc2\x85")),
        QString::fromUtf8("a\\x0ab\\x1b\\x7f\\x09c\\xe9 caf\xc3\xa9\\x85"));
}

} // namespace
