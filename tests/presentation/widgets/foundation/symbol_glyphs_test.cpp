// No icon of the presentation layer is a character that a font may lack: the text literals of its
// sources hold no arrows, shapes or dingbats outside the language files' own texts.

#include "support/symbol_texts.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velmora {
namespace {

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

// The language files may hold such characters only in the texts that carry them as words
// (a greeting's wave, an arrow between two frame numbers or named in a hint); an icon put into a
// text there would pass the checks above unseen.
TEST(SymbolGlyphs, LanguageFilesHoldSignsOnlyInTheTextsThatSpeakThem)
{
    const QStringList speaking = { QStringLiteral("fieldEditor.properties.tapToChange"),
        QStringLiteral("home.player.greetingFirstRun"),
        QStringLiteral("home.player.greetingReturning"), QStringLiteral("study.nextWithArrow"),
        QStringLiteral("timeline.branchPointDetail"), QStringLiteral("timeline.frameChange"),
        QStringLiteral("tutorial.steps.workspace.longPressTool.desc"),
        QStringLiteral("tutorial.steps.workspace.longPressTool.descDesktop") };
    for (const char* language : { "en", "de", "es", "fr", "pt" }) {
        QFile file(test::sourcePath(QStringLiteral("src/i18n/data/strings_%1.json").arg(language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language;
        const QByteArray bytes = file.readAll();
        const nlohmann::json texts = nlohmann::json::parse(bytes.begin(), bytes.end());
        QStringList holding;
        for (const nlohmann::json& entry : texts.value("entries", nlohmann::json::array()))
            if (entry.is_object() && entry.contains("text") && entry["text"].is_string()
                && test::holdsSymbolGlyph(QString::fromStdString(entry["text"].get<std::string>())))
                holding << QString::fromStdString(entry.value("key", std::string()));
        holding.sort();
        EXPECT_EQ(holding, speaking) << language;
    }
}

TEST(SymbolGlyphs, PresentationSourcesDrawNoIconAsACharacter)
{
    QStringList found;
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
        int number = 0;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            ++number;
            for (const QString& text : literalsOf(line))
                if (test::showsSymbolGlyph(text))
                    found << relative + u':' + QString::number(number) + QStringLiteral(": ")
                            + text;
        }
    }
    EXPECT_GT(scanned, 100) << "the sources were found";
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
} // namespace velmora
