/*
 * Gives bib colours, plan sides and difficulties their display text. A side without a usable name
 * takes the label of its bib colour, and a numeric difficulty is first mapped to a band.
 */
#include "domain/planning/plan_labels.h"

#include "core/text.h"
#include "i18n/locale_settings.h"

namespace velmora {

QString planText(QStringView keyPath)
{
    return i18n::translationOrNull(keyPath).value_or(keyPath.toString());
}

QString BibColourLabel::label(BibColour colour)
{
    // The enum name ends the key, so renaming a colour in EnumInfo changes the key looked up here:
    // green reads training.outline.bib.green.
    return planText(QStringLiteral("training.outline.bib.") + enumName(colour));
}

Color BibColourLabel::color(BibColour colour)
{
    return Color::fromArgb(BibColours::argb(colour));
}

QString PlanSideLabel::label(const PlanSide& side)
{
    if (!trimText(side.name()).isEmpty())
        return side.name();
    return BibColourLabel::label(bibColour(side));
}

QString DifficultyBandLabel::label(DifficultyBand band)
{
    switch (band) {
    case DifficultyBand::veryEasy:
        return planText(u"training.difficultyVeryEasy");
    case DifficultyBand::easy:
        return planText(u"training.difficultyEasy");
    case DifficultyBand::medium:
        return planText(u"training.difficultyMedium");
    case DifficultyBand::hard:
        return planText(u"training.difficultyHard");
    case DifficultyBand::veryHard:
        break;
    }
    // Reached by veryHard and by a value outside the enum. Without a default label, compilers can
    // warn about a new band that has no case.
    return planText(u"training.difficultyVeryHard");
}

QString difficultyLabel(int64_t difficulty)
{
    return DifficultyBandLabel::label(difficultyBand(difficulty));
}

} // namespace velmora
