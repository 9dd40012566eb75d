/*
 * Turns the values of a content sheet into display text by building a translation key from each
 * value and looking it up. Enum values and tags go through labelText(), enumLabel() or
 * facetLabel(), and texts with a number or name in them go through filled(). A missing translation
 * does not throw to the caller: it gives an empty text, or the raw tag or plain numbers where
 * those still tell the reader something. Apart from constant tables there is no state, so a
 * changed language shows up when the caller asks again.
 */
#include "presentation/screens/library/sheet_labels.h"

#include "core/numbers.h"
#include "core/text.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora::SheetLabels {

namespace {

QString labelText(const QString& key)
{
    return i18n::translationOrNull(key).value_or(QString());
}

// Fills one named placeholder. A throwing lookup or format is turned into an empty text, which
// situationCount() uses as its sign to fall back to the bare number.
QString filled(const char16_t* key, const QString& name, i18n::TextArg value)
{
    try {
        return i18n::t()[QStringView(key)]({ { name, std::move(value) } });
    } catch (...) {
        return QString();
    }
}

// The lower camel case of a JSON name: "score_sheet" -> "scoreSheet".
QString keyName(const char* jsonName)
{
    // The first part stays as it is and later parts get a capital first letter: "one_v_one" splits
    // into "one", "v", "one" and gives "oneVOne". A name without an underscore comes back
    // unchanged.
    const QStringList parts = QString::fromLatin1(jsonName).split(u'_');
    QString out = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i)
        out += parts[i].left(1).toUpper() + parts[i].mid(1);
    return out;
}

// The value is used as an index into EnumInfo<E>::names, so that table must list the names in the
// order of the enumerators. The unknown value leaves before any lookup.
template<typename E> QString enumLabel(const char* group, E value, E unknown)
{
    if (value == unknown)
        return QString();
    return labelText(QStringLiteral("library.") + QLatin1String(group) + u'.'
        + keyName(EnumInfo<E>::names[static_cast<std::size_t>(value)]));
}

} // namespace

QString facetLabel(const QString& tag)
{
    // Tags with a hyphen need a different key, so they are mapped by hand; the tags in the plain
    // list serve as their own key. A new tag must be added to one of the two, or it is shown raw
    // even when a translation exists.
    static const std::map<QString, const char*> keys {
        { QStringLiteral("set-play"), "setPlay" },
        { QStringLiteral("small-sided"), "smallSided" },
        { QStringLiteral("reference-game"), "referenceGame" },
        { QStringLiteral("one-v-one"), "oneVOne" },
    };
    static const QStringList plain { QStringLiteral("school"), QStringLiteral("club"),
        QStringLiteral("youth"), QStringLiteral("senior"), QStringLiteral("decision"),
        QStringLiteral("read"), QStringLiteral("attack"), QStringLiteral("defence"),
        QStringLiteral("pass"), QStringLiteral("dribble"), QStringLiteral("goalkeeper"),
        QStringLiteral("transition"), QStringLiteral("restarts"), QStringLiteral("communication"),
        QStringLiteral("safety"), QStringLiteral("refereeing") };
    QString key;
    if (const auto found = keys.find(tag); found != keys.end())
        key = QLatin1String(found->second);
    else if (plain.contains(tag))
        key = tag;
    else
        return tag;
    const std::optional<QString> label
        = i18n::translationOrNull(QStringLiteral("library.tags.") + key);
    return label.value_or(tag);
}

QString socialRoleLabel(SocialRole role)
{
    return enumLabel("roles", role, SocialRole::unknown);
}

QString equipmentLabel(EquipmentId item)
{
    return enumLabel("equipment", item, EquipmentId::unknown);
}

QString contactLevelLabel(ContactLevel level)
{
    // The level's name goes into the key as it is, without the camel case step that enumLabel()
    // applies.
    return labelText(QStringLiteral("library.contact.") + enumName(level));
}

QString variantKindLabel(SheetVariantKind kind)
{
    return enumLabel("variantKinds", kind, SheetVariantKind::unknown);
}

QString metres(double value)
{
    // The bound keeps the cast within the range of int64_t. 20.0 equals its truncation and gives
    // "20", while 15.5 goes to formatDouble(), as do infinity and NaN, which fail one of the two
    // tests.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<int64_t>(value));
    return formatDouble(value);
}

std::optional<QString> spaceLabel(const SheetSpace& space)
{
    if (!space.lengthM || !space.widthM)
        return std::nullopt;
    return metres(*space.lengthM) + QStringLiteral(" × ") + metres(*space.widthM)
        + QStringLiteral(" m");
}

QString playersLabel(const SheetPlayers& players)
{
    QString out = QString::number(players.attackers) + u' '
        + labelText(QStringLiteral("library.facts.versus")) + u' '
        + QString::number(players.defenders);
    // Zero goalkeepers drop the whole last part, so 4 attackers and 3 defenders end after the
    // defenders.
    if (players.goalkeepers != 0)
        out += QStringLiteral(" + ")
            + filled(
                u"library.facts.keepers", QStringLiteral("n"), i18n::TextArg(players.goalkeepers));
    return out;
}

QString cycleLabel(const QString& cycle)
{
    if (cycle == u"senior")
        return labelText(QStringLiteral("library.cycle.senior"));
    if (cycle == u"secondary")
        return labelText(QStringLiteral("library.cycle.secondary"));
    return cycle.toUpper().replace(u'-', QChar(0x2013));
}

QString audienceLabel(const SheetAudience& audience, const std::optional<QString>& level)
{
    QStringList parts { filled(
        u"library.facts.ages", QStringLiteral("ages"), i18n::TextArg(audience.ages)) };
    // Cycle and level are optional and add no part when absent, so no separator is left over for
    // them.
    if (audience.cycle)
        parts.append(cycleLabel(*audience.cycle));
    if (level)
        parts.append(*level);
    for (const SheetContext context : audience.contexts)
        parts.append(labelText(QStringLiteral("library.contexts.") + enumName(context)));
    return parts.join(QStringLiteral(" · "));
}

QString durationLabel(int64_t minutes)
{
    return filled(u"library.facts.duration", QStringLiteral("n"), i18n::TextArg(minutes));
}

QString situationCount(int64_t count)
{
    const QString out = filled(u"library.ui.count", QStringLiteral("n"), i18n::TextArg(count));
    return out.isEmpty() ? QString::number(count) : out;
}

QString situationCountOf(int64_t shown, int64_t total)
{
    // Has its own try block because filled() takes one placeholder and this text needs two. On
    // failure 3 of 12 is shown as "3/12".
    try {
        return i18n::t()[u"library.ui.countOf"]({ { QStringLiteral("n"), i18n::TextArg(shown) },
            { QStringLiteral("total"), i18n::TextArg(total) } });
    } catch (...) {
        return QString::number(shown) + u'/' + QString::number(total);
    }
}

} // namespace velmora::SheetLabels
