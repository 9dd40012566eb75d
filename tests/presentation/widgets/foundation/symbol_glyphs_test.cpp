// No icon of the presentation layer is a character that a font may lack: the text literals of its
// sources hold no arrows, shapes or dingbats outside the language files' own texts.

#include "support/symbol_texts.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Sources whose icons still are such characters; each one is a fault to mend, not a licence.
const QStringList kNotYetFromTheIconFont = {
    QStringLiteral("dialogs/editor/editor_dialogs.cpp"),
    QStringLiteral("widgets/common/fallback_screens.cpp"),
    QStringLiteral("widgets/community/community_filter_bar.cpp"),
    QStringLiteral("widgets/community/publish_to_community_dialog.cpp"),
    QStringLiteral("widgets/home/player_cards.cpp"),
    QStringLiteral("widgets/home/welcome_content.cpp"),
    QStringLiteral("widgets/team/comment_thread_sheet.cpp"),
    QStringLiteral("widgets/update/update_widgets.cpp"),
};

// The literals of one line of source, with \u escapes decoded; comments are skipped.
QStringList literalsOf(const QString& line)
{
    QStringList out;
    if (line.trimmed().startsWith(QStringLiteral("//")))
        return out;
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression escape(QStringLiteral(R"re(\\u([0-9A-Fa-f]{4}))re"));
    for (const QRegularExpressionMatch& match : literal.globalMatch(line)) {
        QString text = match.captured(1);
        QRegularExpressionMatch u;
        while ((u = escape.match(text)).hasMatch())
            text.replace(u.capturedStart(), u.capturedLength(),
                QChar(static_cast<char16_t>(u.captured(1).toUShort(nullptr, 16))));
        out << text;
    }
    return out;
}

TEST(SymbolGlyphs, TellIconCharactersFromTheLanguageFilesTexts)
{
    const struct {
        const char* text;
        bool shows;
    } cases[] = {
        { "Save", false },
        { "Steps 1–3 / 4 · 5 min…", false },
        { "⟳", true },
        { "◷ 5 min", true },
        { "1:15.3 → F4", true },
        { "F4 ⑂", false },
        { "F4 ⑂ ↳", true },
        { "\xE2\x8A\x96", true }, // circled minus
        { "\xEE\x97\x8D", false }, // the icon font's close glyph
        { "↓ or the down arrow key for the next strategy", false },
        { "Kick → tap to change", false },
        { "Kick → tap", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::showsSymbolGlyph(QString::fromUtf8(c.text)), c.shows) << c.text;
}

TEST(SymbolGlyphs, PresentationSourcesDrawNoIconAsACharacter)
{
    QStringList found;
    QStringList mended;
    const QString root = test::sourcePath(QStringLiteral("src/presentation"));
    QDirIterator files(root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
        QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scanned;
        bool holds = false;
        int number = 0;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            ++number;
            for (const QString& text : literalsOf(line)) {
                if (!test::showsSymbolGlyph(text))
                    continue;
                holds = true;
                if (!kNotYetFromTheIconFont.contains(relative))
                    found << relative + u':' + QString::number(number) + QStringLiteral(": ")
                            + text;
            }
        }
        if (!holds && kNotYetFromTheIconFont.contains(relative))
            mended << relative;
    }
    EXPECT_GT(scanned, 100) << "the sources were found";
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    EXPECT_TRUE(mended.isEmpty()) << "drop from the list: " << mended.join(u' ').toStdString();
}

} // namespace
} // namespace velmora
