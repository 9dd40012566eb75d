#include "core/utf8.h"

#include <gtest/gtest.h>

#include <QString>

namespace velmora {

TEST(Utf8Text, IsTheTextsUtf8AtEveryLengthAndPlaceOfAWideCharacter)
{
    // ASCII around the edges of sixteen-unit blocks, and one character beyond ASCII (two, three
    // and four UTF-8 bytes) at each place of the first blocks.
    std::vector<QString> texts = { QString(), QStringLiteral("a"),
        QString(20000, QLatin1Char('A')) + QStringLiteral("+/==") };
    for (const int length : { 15, 16, 17, 31, 32, 33 })
        texts.push_back(QString(length, QLatin1Char('z')));
    for (const QString& wide : { QStringLiteral("\u0080"), QStringLiteral("\u00e9"),
             QStringLiteral("\u20ac"), QStringLiteral("\U0001F3C9") })
        for (int at = 0; at < 34; ++at)
            texts.push_back(QString(at, QLatin1Char('x')) + wide + QString(9, QLatin1Char('y')));
    texts.push_back(QString(40, QChar(0x7F)));
    for (const QString& text : texts)
        EXPECT_EQ(utf8String(text), text.toStdString()) << text.toStdString();
}

} // namespace velmora
