// A one-line label shows its text cut where QFontMetrics::elidedText cuts the whole line, however
// long the text (links run to thousands of characters) and whatever it holds.
#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/one_line_label.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace velmora {

namespace {

// Adds pieces until the link has at least 2950 characters. A piece is up to four base-36 digits
// and a separator, '_' on each fifth turn and 'x' otherwise: turn 0 adds "0_", turn 1 adds "63zx".
QString thousandsLongLink()
{
    QString link = QStringLiteral("https://example.org/open?data=");
    for (int i = 0; link.size() < 2950; ++i)
        link += QString::number(i * 7919 % 100003, 36) + QLatin1Char(i % 5 ? 'x' : '_');
    return link;
}

// Repeats a 48-character phrase 80 times, 3840 characters in all. Its pairs (AV, Wa, To, fi, ff)
// may kern or join, so a cut found by adding up single character widths could miss the real one.
QString kernedLongSentence()
{
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("Overlap wide, fill the lane, fi ff ll AV Wa To. ");
    return text;
}

TEST(OneLineLabel, ALongTextIsCutWhereTheWholeLineIsCutAtEveryWidthAndFont)
{
    const QString link = thousandsLongLink();
    const QString sentence = kernedLongSentence();
    const struct {
        const char* what;
        QString text;
    } texts[] = {
        { "a link of thousands of characters", link },
        { "a long sentence with pairs that kern and join", sentence },
        { "a long text ending in a right-to-left run", sentence + QStringLiteral("مرحبا بالعالم") },
        { "a long text with a direction mark far on", sentence + QChar(0x202E) + sentence },
        { "a long text with line breaks", sentence + QStringLiteral("\nnext\r\nline ") + link },
        { "a text that fits", QStringLiteral("Line-out 3") },
        { "an empty text", QString() },
    };
    // The fonts vary what decides a cut: monospace, bold, extra spacing after the letters, and the
    // default font.
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    QFont bold;
    bold.setPixelSize(17);
    bold.setBold(true);
    QFont spaced;
    spaced.setPixelSize(13);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    const QFont fonts[] = { mono, bold, spaced, QFont() };
    for (const auto& t : texts) {
        for (const QFont& font : fonts) {
            for (const int width : { 40, 81, 137, 300, 611, 1500 }) {
                SCOPED_TRACE(::testing::Message()
                    << t.what << ", " << font.toString().toStdString() << ", " << width);
                OneLineLabel label(t.text);
                label.setFont(font);
                label.resize(width, 24);
                label.show();
                // The label may refuse to become narrower than its minimum width, so the larger of
                // the two is the room to elide for.
                const int room = std::max(label.minimumWidth(), label.contentsRect().width());
                // The expected text is elided from oneLine() of the input, while fullText() must
                // return the input with its line breaks.
                EXPECT_EQ(label.text(),
                    QFontMetrics(font).elidedText(oneLine(t.text), Qt::ElideRight, room));
                EXPECT_EQ(label.fullText(), t.text);
            }
        }
    }
}

} // namespace

} // namespace velmora
