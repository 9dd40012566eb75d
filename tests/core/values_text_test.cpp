#include "core/text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace velmora {

TEST(ValuesText, OrderIsByUtf16CodeUnit)
{
    QStringList texts = { QStringLiteral("b_2"), QStringLiteral("b_10"), QStringLiteral("a"),
        QStringLiteral("B"), QStringLiteral("b_1"), QStringLiteral("") };
    std::sort(texts.begin(), texts.end(), lessUtf16);
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral(""), QStringLiteral("B"), QStringLiteral("a"),
            QStringLiteral("b_1"), QStringLiteral("b_10"), QStringLiteral("b_2") }));

    const QString astral = QString::fromUcs4(U"\U0001F600"); // a surrogate pair, D83D DE00
    const QString lastBmp = QString(QChar(0xFFFF));
    const QString privateUse = QString(QChar(0xE000));
    const struct {
        QString a;
        QString b;
        int expected;
    } cases[] = {
        { QStringLiteral("b_10"), QStringLiteral("b_2"), -1 },
        { QStringLiteral("B"), QStringLiteral("a"), -1 },
        { QStringLiteral("ab"), QStringLiteral("a"), 1 },
        { QStringLiteral("x"), QStringLiteral("x"), 0 },
        // In code point order the astral character would come last; by code unit it is first.
        { astral, lastBmp, -1 },
        { astral, privateUse, -1 },
        { lastBmp, astral, 1 },
        { QString(QChar(0xE9)), QStringLiteral("z"), 1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareUtf16(c.a, c.b), c.expected)
            << c.a.toStdString() << " " << c.b.toStdString();
        EXPECT_EQ(lessUtf16(c.a, c.b), c.expected < 0);
    }
}

TEST(ValuesText, TrimRemovesTheWhitespaceSetOnly)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { QStringLiteral("  a b  "), QStringLiteral("a b") },
        { QString(QChar(0xFEFF)) + QStringLiteral("id"), QStringLiteral("id") },
        { QStringLiteral("id") + QChar(0xFEFF), QStringLiteral("id") },
        { QStringLiteral("\t\n\v\f\r x \r\n"), QStringLiteral("x") },
        { QString(QChar(0x00A0)) + QChar(0x2000) + QChar(0x200A) + QStringLiteral("x")
                + QChar(0x3000) + QChar(0x0085) + QChar(0x2028) + QChar(0x2029) + QChar(0x202F)
                + QChar(0x205F) + QChar(0x1680),
            QStringLiteral("x") },
        // Zero-width space and U+200B are not whitespace here, nor are other controls.
        { QString(QChar(0x200B)) + QStringLiteral("x"),
            QString(QChar(0x200B)) + QStringLiteral("x") },
        { QStringLiteral("\x01x"), QStringLiteral("\x01x") },
        { QStringLiteral(" \u00A0 "), QString() },
        { QString(), QString() },
        { QStringLiteral("a  b"), QStringLiteral("a  b") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimText(c.text), c.expected) << c.text.toStdString();
    EXPECT_FALSE(isTrimWhitespace(0x200B));
    EXPECT_FALSE(isTrimWhitespace(0x1F));
    EXPECT_TRUE(isTrimWhitespace(0xFEFF));
}

TEST(ValuesText, AsciiCaseLeavesOtherLettersAlone)
{
    EXPECT_EQ(asciiToLower(u"ABC-xyZ \u00C9\u0130"), QStringLiteral("abc-xyz \u00C9\u0130"));
    EXPECT_EQ(asciiToUpper(u"abc-XYz \u00E9\u0131"), QStringLiteral("ABC-XYZ \u00E9\u0131"));
    EXPECT_TRUE(asciiEqualsIgnoreCase(u"Strategy_ABC", u"strategy_abc"));
    EXPECT_FALSE(asciiEqualsIgnoreCase(u"\u00C9", u"\u00E9"));
    EXPECT_FALSE(asciiEqualsIgnoreCase(u"abc", u"abcd"));
    // '@' and '`' sit next to the letters in ASCII and must not match them.
    EXPECT_FALSE(asciiEqualsIgnoreCase(u"@", u"`"));
    EXPECT_FALSE(asciiEqualsIgnoreCase(u"[", u"{"));
}

} // namespace velmora
