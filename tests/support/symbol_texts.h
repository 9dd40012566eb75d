#pragma once

// Finds icon-like characters (arrows, shapes, dingbats and the like) in what widgets show: a font
// without them draws boxes, so icons come from the icon font instead. Texts of the language files
// may hold such characters; those texts, the fork sign after a branch's frame and the name of a
// quick reaction's play are exempt.

#include "support/test_paths.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::test {

inline bool isSymbolGlyph(char32_t c)
{
    static constexpr std::pair<char32_t, char32_t> blocks[] = {
        { 0x2190, 0x21FF }, // arrows
        { 0x2295, 0x22A1 }, // circled and squared operators
        { 0x2300, 0x23FF }, // miscellaneous technical
        { 0x2440, 0x24FF }, // optical character recognition, enclosed alphanumerics
        { 0x25A0, 0x25FF }, // geometric shapes
        { 0x2600, 0x26FF }, // miscellaneous symbols
        { 0x2700, 0x27BF }, // dingbats
        { 0x27F0, 0x27FF }, // supplemental arrows A
        { 0x2900, 0x297F }, // supplemental arrows B
        { 0x2B00, 0x2BFF }, // miscellaneous symbols and arrows
        { 0x1F300, 0x1FAFF }, // pictographs and emoji
    };
    return std::any_of(std::begin(blocks), std::end(blocks),
        [c](const auto& block) { return c >= block.first && c <= block.second; });
}

inline bool holdsSymbolGlyph(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint c) { return isSymbolGlyph(c); });
}

// Texts the system gives with such characters: the fork sign after a branch's frame and the name
// of a quick reaction's play, cut out wherever they stand.
inline const QStringList& exemptSymbolTexts()
{
    static const QStringList texts { QString::fromUtf8(" ⑂"),
        QString::fromUtf8("⚡ Quick Reaction") };
    return texts;
}

// The language files' texts that hold such a character, each as a pattern that a shown text
// matches whole (a placeholder stands for any text); a text of placeholders and signs alone
// ("{a} → {b}") says nothing of where it is shown and is left out.
inline const std::vector<QRegularExpression>& languageSymbolTexts()
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> out;
        const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
        const QRegularExpression letter(QStringLiteral("\\p{L}"));
        for (const char* language : { "en", "de", "es", "fr", "pt" }) {
            QFile file(sourcePath(QStringLiteral("src/i18n/data/strings_%1.json").arg(language)));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            const nlohmann::json texts = nlohmann::json::parse(bytes.begin(), bytes.end());
            for (const nlohmann::json& entry : texts.value("entries", nlohmann::json::array())) {
                if (!entry.is_object() || !entry.contains("text") || !entry["text"].is_string())
                    continue;
                const QString text = QString::fromStdString(entry["text"].get<std::string>());
                const QStringList pieces = text.split(placeholder);
                if (!holdsSymbolGlyph(text) || !pieces.join(QString()).contains(letter))
                    continue;
                QStringList quoted;
                for (const QString& piece : pieces)
                    quoted << QRegularExpression::escape(piece);
                out.emplace_back(
                    QRegularExpression::anchoredPattern(quoted.join(QStringLiteral(".*"))),
                    QRegularExpression::DotMatchesEverythingOption);
            }
        }
        return out;
    }();
    return patterns;
}

inline bool showsSymbolGlyph(QString text)
{
    for (const QString& piece : exemptSymbolTexts())
        text.remove(piece);
    if (!holdsSymbolGlyph(text))
        return false;
    const auto& patterns = languageSymbolTexts();
    return std::none_of(patterns.begin(), patterns.end(),
        [&text](const QRegularExpression& pattern) { return pattern.match(text).hasMatch(); });
}

// Every label and button text and every tooltip and accessible name under `root` (itself
// included) that shows such a character outside the exempt texts.
inline QStringList symbolTextsUnder(const QWidget& root)
{
    QStringList found;
    QList<const QWidget*> widgets { &root };
    for (const QWidget* child : root.findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        QStringList texts { widget->toolTip(), widget->accessibleName() };
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        for (const QString& text : texts)
            if (showsSymbolGlyph(text))
                found << text;
    }
    return found;
}

} // namespace velmora::test
