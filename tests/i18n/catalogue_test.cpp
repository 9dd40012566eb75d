// Walks the data file of each language built in: every key path answers that language's flat
// lookup with its text, every key that the tree offers as a member gives the same text through
// the generated classes, and every language has the English shape.

#include "i18n/typed_access.h"

#include "i18n/language_table.h"
#include "i18n/languages.h"
#include "i18n/translations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QFile>
#include <QRegularExpression>

#include "support/test_paths.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace velmora::i18n {
namespace {

using Json = nlohmann::ordered_json;

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A text of a data file as the program shows it: the web domain is a build setting.
QString shown(const std::string& s)
{
    return q(s).replace(QStringLiteral("{$webDomain}"), QStringLiteral(VELMORA_WEB_DOMAIN));
}

// What a text should read once filled: each {name} of a parameter replaced by its argument.
QString expectedFill(
    QString text, const std::vector<std::string>& params, const std::map<QString, TextArg>& args)
{
    for (const auto& p : params)
        text.replace(QLatin1Char('{') + q(p) + QLatin1Char('}'), args.at(q(p)).text());
    return text;
}

// The form a plural text shows, by the rule of each language written out again.
std::string formFor(AppLocale locale, const Json& entry, double count)
{
    if (locale == AppLocale::fr) {
        if (count == 0 && entry.contains("zero"))
            return entry["zero"];
        if ((count == 0 || std::trunc(count) == 1) && entry.contains("one"))
            return entry["one"];
        return entry["other"];
    }
    if (count == 0 && entry.contains("zero"))
        return entry["zero"];
    if (count == 1 && entry.contains("one"))
        return entry["one"];
    return entry["other"];
}

Json readData(AppLocale locale)
{
    QFile file(test::sourcePath(
        QStringLiteral("src/i18n/data/strings_%1.json").arg(languageCode(locale))));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Json::parse(file.readAll().toStdString());
}

std::vector<AppLocale> builtInLocales()
{
    std::vector<AppLocale> out;
    for (AppLocale locale : kAppLocales)
        if (builtInTable(locale))
            out.push_back(locale);
    return out;
}

class CatalogueTest : public ::testing::TestWithParam<AppLocale> {
protected:
    void SetUp() override
    {
        m_data = readData(GetParam());
        ASSERT_FALSE(m_data.is_null());
        ASSERT_EQ(m_data["locale"], languageCode(GetParam()).toStdString());
    }

    // Argument sets a parametrised entry is read with: texts that show where they land, and
    // for plural texts the counts that pick each form.
    static std::vector<std::map<QString, TextArg>> argumentSets(const Json& entry)
    {
        std::vector<std::map<QString, TextArg>> sets;
        const auto params = entry["params"].get<std::vector<std::string>>();
        std::vector<TextArg> counts;
        if (entry.contains("count"))
            counts = { TextArg(0), TextArg(1), TextArg(2), TextArg(1.5) };
        else
            counts = { TextArg(QStringLiteral("unused")) };
        for (const TextArg& count : counts) {
            std::map<QString, TextArg> args;
            for (const auto& p : params)
                args.emplace(q(p), TextArg(QStringLiteral("<%1>").arg(q(p))));
            if (entry.contains("count"))
                args.insert_or_assign(q(entry["count"]), count);
            sets.push_back(std::move(args));
        }
        return sets;
    }

    Json m_data;
    Translations m_tree { *builtInTable(GetParam()) };
};

TEST_P(CatalogueTest, EveryKeyPathAnswersTheFlatLookupWithItsText)
{
    EXPECT_EQ(m_tree.locale(), GetParam());
    int keys = 0;
    for (const Json& entry : m_data["entries"]) {
        const QString key = q(entry["key"]);
        SCOPED_TRACE(key.toStdString());
        if (entry.contains("list") || entry.contains("map")) {
            const bool isList = entry.contains("list");
            const Json& items = isList ? entry["list"] : entry["map"];
            for (size_t i = 0; i < items.size(); ++i) {
                const QString last = isList ? QString::number(i) : q(items[i][0]);
                const QString text = shown(isList ? items[i] : items[i][1]);
                const TextValue value = m_tree[key + QLatin1Char('.') + last];
                EXPECT_TRUE(value.isText()) << last.toStdString();
                EXPECT_EQ(value.toText(), text);
                ++keys;
            }
            EXPECT_TRUE(m_tree[key].isNull()) << "a list or map has no key of its own";
            continue;
        }
        ++keys;
        const TextValue value = m_tree[key];
        if (!entry.contains("params")) {
            ASSERT_TRUE(value.isText());
            EXPECT_EQ(value.toText(), shown(entry["text"]));
            continue;
        }
        ASSERT_TRUE(value.isFunction());
        const auto params = entry["params"].get<std::vector<std::string>>();
        QStringList names;
        for (const auto& p : params)
            names << q(p);
        EXPECT_EQ(value.parameterNames(), names);
        for (const auto& args : argumentSets(entry)) {
            const double count
                = entry.contains("count") ? args.at(q(entry["count"])).number().value() : 0;
            const std::string form = entry.contains("count") ? formFor(GetParam(), entry, count)
                                                             : entry["text"].get<std::string>();
            const QString expected = expectedFill(shown(form), params, args);
            if (entry.value("rich", false)) {
                TextSpan days { QStringLiteral("<days>"), QStringLiteral("bold"), {} };
                EXPECT_EQ(value.rich(args.at(QStringLiteral("n")), days).plainText(), expected);
            } else {
                EXPECT_EQ(value(TextArgs(args.begin(), args.end())), expected);
            }
        }
    }
    EXPECT_EQ(keys, englishTable().size());
}

TEST_P(CatalogueTest, EveryMemberOfTheTreeReadsAsItsKeyPath)
{
    std::set<std::string> namespaces;
    for (const Json& ns : m_data["namespaces"])
        namespaces.insert(ns.get<std::string>());
    std::map<std::string, const Json*> members;
    for (const Json& entry : m_data["entries"]) {
        const std::string key = entry["key"];
        if (namespaces.count(key.substr(0, key.rfind('.'))))
            members[key] = &entry;
    }

    std::set<std::string> reached;
    for (const auto& access : testing::typedAccess()) {
        SCOPED_TRACE(access.key);
        ASSERT_TRUE(members.count(access.key));
        reached.insert(access.key);
        const Json& entry = *members[access.key];
        const QString key = q(access.key);
        if (entry.contains("list")) {
            const auto value = std::get<QStringList>(access.read(m_tree, {}));
            ASSERT_EQ(value.size(), static_cast<qsizetype>(entry["list"].size()));
            for (qsizetype i = 0; i < value.size(); ++i)
                EXPECT_EQ(value[i], m_tree[key + QLatin1Char('.') + QString::number(i)].toText());
        } else if (entry.contains("map")) {
            const auto value = std::get<TextMap>(access.read(m_tree, {}));
            ASSERT_EQ(value.size(), entry["map"].size());
            size_t i = 0;
            for (const auto& [mapKey, text] : value) {
                EXPECT_EQ(mapKey, q(entry["map"][i++][0]));
                EXPECT_EQ(text, m_tree[key + QLatin1Char('.') + mapKey].toText());
            }
        } else if (!entry.contains("params")) {
            EXPECT_EQ(std::get<QString>(access.read(m_tree, {})), m_tree[key].toText());
        } else {
            const TextValue flat = m_tree[key];
            for (const auto& args : argumentSets(entry)) {
                const testing::TypedValue typed = access.read(m_tree, testing::TestArgs { args });
                if (entry.value("rich", false)) {
                    TextSpan days { QStringLiteral("<days>"), {}, {} };
                    EXPECT_EQ(
                        std::get<TextSpan>(typed), flat.rich(args.at(QStringLiteral("n")), days));
                } else {
                    EXPECT_EQ(std::get<QString>(typed), flat(TextArgs(args.begin(), args.end())));
                }
            }
        }
    }
    EXPECT_EQ(reached.size(), members.size()) << "members of the tree without a typed reading";
}

TEST_P(CatalogueTest, NamespacePathsAndNearMissesAreNoKeys)
{
    std::set<QString> keys, prefixes;
    for (int i = 0; i < englishTable().size(); ++i) {
        const auto k = englishTable().entry(i).key;
        keys.insert(QString::fromUtf16(k.data(), static_cast<qsizetype>(k.size())));
    }
    for (const QString& key : keys)
        for (qsizetype dot = key.indexOf(QLatin1Char('.')); dot > 0;
             dot = key.indexOf(QLatin1Char('.'), dot + 1))
            prefixes.insert(key.left(dot));
    for (const QString& prefix : prefixes) {
        if (keys.count(prefix))
            continue;
        EXPECT_TRUE(m_tree[prefix].isNull()) << prefix.toStdString();
    }
    int checked = 0;
    for (const QString& key : keys) {
        if (checked++ % 7)
            continue; // a sample keeps the run short; every key is walked above
        for (const QString& miss : { key + QLatin1Char(' '), key + QLatin1Char('.'),
                 key.left(1).toUpper() + key.mid(1), key.toUpper() }) {
            if (keys.count(miss))
                continue;
            EXPECT_TRUE(m_tree[miss].isNull()) << miss.toStdString();
        }
    }
    EXPECT_TRUE(m_tree[u""].isNull());
}

// Every language has English's key paths in its order, with the same kinds, parameters (in
// order) and count parameter; only the texts differ.
TEST_P(CatalogueTest, TheShapeIsTheEnglishShape)
{
    const Json english = readData(AppLocale::en);
    ASSERT_EQ(m_data["namespaces"], english["namespaces"]);
    const Json& entries = m_data["entries"];
    ASSERT_EQ(entries.size(), english["entries"].size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Json& mine = entries[i];
        const Json& base = english["entries"][i];
        SCOPED_TRACE(base["key"].get<std::string>());
        EXPECT_EQ(mine["key"], base["key"]);
        for (const char* field : { "params", "count", "rich" })
            EXPECT_EQ(mine.value(field, Json()), base.value(field, Json())) << field;
        for (const char* field : { "list", "map", "text" })
            EXPECT_EQ(mine.contains(field), base.contains(field)) << field;
        if (base.contains("list")) {
            EXPECT_EQ(mine["list"].size(), base["list"].size());
        }
        if (base.contains("map")) {
            ASSERT_EQ(mine["map"].size(), base["map"].size());
            for (size_t k = 0; k < base["map"].size(); ++k)
                EXPECT_EQ(mine["map"][k][0], base["map"][k][0]);
        }
    }
    const LanguageTable& table = *builtInTable(GetParam());
    ASSERT_EQ(table.size(), englishTable().size());
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table.entry(i).key, englishTable().entry(i).key);
        EXPECT_EQ(table.entry(i).kind, englishTable().entry(i).kind);
        EXPECT_EQ(table.entry(i).params, englishTable().entry(i).params);
    }
}

// Count texts a new user meets first ("1 minutes ago"): one form for one, another for more, in
// every language.
TEST_P(CatalogueTest, TimeAndAgeCountsTakeTheirLanguagesPluralForms)
{
    const char* const keys[] = { "general.minutesAgo", "general.hoursAgo", "general.daysAgo",
        "settings.timeFormat.minutesAgo", "settings.timeFormat.hoursAgo",
        "settings.timeFormat.daysAgo", "strategies.deletedDaysAgo", "strategies.autoDeletesIn",
        "team.joinedDaysAgo" };
    for (const char* key : keys) {
        const TextValue value = m_tree[QString::fromLatin1(key)];
        ASSERT_TRUE(value.isFunction()) << key;
        const QString count = value.parameterNames().value(0);
        const QString one = value(TextArgs { { count, TextArg(1) } });
        const QString two = value(TextArgs { { count, TextArg(2) } });
        EXPECT_TRUE(one.contains(QLatin1Char('1'))) << key << ": " << one.toStdString();
        EXPECT_NE(QString(one).replace(QLatin1Char('1'), QLatin1Char('#')),
            QString(two).replace(QLatin1Char('2'), QLatin1Char('#')))
            << key << " reads the same for one and for two: " << two.toStdString();
    }
}

// The parameters that carry a count, and the texts that take one without a counted word beside
// it: unit symbols ("{n}m ago", "{seconds} s"), positions ("Lesson {n} of {total}"), a count after
// a label ("Redo History ({count})") and texts that join counted texts ("{objects} • {frames}").
const std::set<std::string> kCountParams = { "n", "count", "days", "hours", "minutes", "seconds",
    "max", "views", "maxViews", "viewers", "done", "right", "used", "visible", "sizeBytes",
    "objects", "frames", "active", "inactive", "total", "studied", "answered" };
const std::set<std::string> kUncountedTexts = {
    // unit symbols
    "general.nSecondsAgo",
    "general.nMinutesAgo",
    "general.nHoursAgo",
    "general.nDaysAgo",
    "auth.emailVerification.resendButtonCooldown",
    "welcome.minutesAgo",
    "welcome.hoursAgo",
    "welcome.daysAgo",
    "settings.cloudSync.minutesAgo",
    "settings.cloudSync.hoursAgo",
    "settings.cloudSync.daysAgo",
    "fieldEditor.videoReference.paceOn",
    "timeline.tempo.frame",
    "timeline.tempo.reachedIn",
    "sharing.inDaysHours",
    "sharing.inHoursMinutes",
    "sharing.inMinutes",
    "sharing.inMinutesShort",
    "sharing.minutesAgo",
    "sharing.inHoursShort",
    "sharing.hoursAgo",
    "sharing.inDaysShort",
    "sharing.daysAgo",
    "team.nDaysAgoShort",
    "training.nMin",
    "training.reminderOffsetLabel",
    "library.facts.duration",
    "export.video.durationLine",
    "export.video.spedUp",
    // positions
    "home.learn.lessonOf",
    "fieldEditor.videoReference.linkingFrame",
    "fieldEditor.videoReference.linkReplaced",
    "fieldEditor.videoReference.linkIgnored",
    "tutorial.guidance.stepOf",
    "planner.sheet.page",
    "study.flow.resumeAt",
    "study.flow.stepOf",
    "study.flow.stepsOf",
    "exercises.ofN",
    "community.publish.tagsCount",
    // a count after a label
    "fieldEditor.properties.selectedCountLabel",
    "history.redoHistory",
    "history.undoHistory",
    "templates.objectsLabel",
    "templates.framesLabel",
    "settings.account.deleteAccountUnpublishTitle",
    "restore.andMore",
    "training.strategiesCount",
    "training.addCount",
    "gamification.achievementsCount",
    // joins of counted texts
    "general.objectsAndFrames",
    "templates.objectsAndFrames",
    "sharing.activeCountStatus",
};

// Every text that puts a count beside a counted word chooses its form by the language's plural
// rule ("1 minutes ago", "1 Strategies"): it has the one and the other form (the five languages
// count by these two; French reads 0 as one), a one form that shows its count by the placeholder
// rather than a written "1" (French reads it for 0 as well), and no hedged noun such as "item(s)".
TEST_P(CatalogueTest, EveryCountTextHasItsLanguagesPluralForms)
{
    const QRegularExpression hedge(QStringLiteral("\\w\\((s|es|ies|e|n|en|ns|is|ões|ão)\\)"));
    const QRegularExpression writtenOne(QStringLiteral("(^|\\D)1(\\D|$)"));
    int counted = 0;
    for (const Json& entry : m_data["entries"]) {
        if (!entry.contains("params"))
            continue;
        const std::string key = entry["key"];
        SCOPED_TRACE(key);
        const auto params = entry["params"].get<std::vector<std::string>>();
        const bool takesCount = std::any_of(params.begin(), params.end(),
            [](const std::string& p) { return kCountParams.count(p) > 0; });
        if (!entry.contains("count")) {
            EXPECT_FALSE(takesCount && !kUncountedTexts.count(key))
                << "a count text without plural forms: " << entry["text"].get<std::string>();
            continue;
        }
        ++counted;
        EXPECT_FALSE(kUncountedTexts.count(key)) << "listed as uncounted but has plural forms";
        ASSERT_TRUE(entry.contains("one"));
        ASSERT_TRUE(entry.contains("other"));
        EXPECT_FALSE(writtenOne.match(q(entry["one"])).hasMatch())
            << entry["one"].get<std::string>();
        for (const char* form : { "zero", "one", "other" }) {
            if (entry.contains(form)) {
                EXPECT_FALSE(hedge.match(q(entry[form])).hasMatch())
                    << entry[form].get<std::string>();
            }
        }
    }
    EXPECT_GT(counted, 140);
}

// A handful of count texts as shown for 0, 1, 2 and 5: one is singular everywhere, 0 singular in
// French and plural in the other four.
TEST(CountTextsTest, ReadEachCountInItsLanguagesForm)
{
    struct Case {
        AppLocale locale;
        const char* key;
        const char16_t* forms[4]; // for 0, 1, 2 and 5
    };
    const Case cases[] = {
        { AppLocale::en, "general.minutesAgo",
            { u"0 minutes ago", u"1 minute ago", u"2 minutes ago", u"5 minutes ago" } },
        { AppLocale::en, "team.hub.strategies",
            { u"Strategies", u"Strategy", u"Strategies", u"Strategies" } },
        { AppLocale::en, "strategies.framesCount",
            { u"0 frames", u"1 frame", u"2 frames", u"5 frames" } },
        { AppLocale::en, "settings.cloudSync.changesWaiting",
            { u"0 changes waiting", u"1 change waiting", u"2 changes waiting",
                u"5 changes waiting" } },
        { AppLocale::de, "general.minutesAgo",
            { u"vor 0 Minuten", u"vor 1 Minute", u"vor 2 Minuten", u"vor 5 Minuten" } },
        { AppLocale::de, "team.hub.strategies",
            { u"Strategien", u"Strategie", u"Strategien", u"Strategien" } },
        { AppLocale::es, "team.hub.strategies",
            { u"Estrategias", u"Estrategia", u"Estrategias", u"Estrategias" } },
        { AppLocale::es, "strategies.framesCount",
            { u"0 fotogramas", u"1 fotograma", u"2 fotogramas", u"5 fotogramas" } },
        { AppLocale::es, "strategies.strategiesDeleted",
            { u"0 estrategias eliminadas", u"1 estrategia eliminada", u"2 estrategias eliminadas",
                u"5 estrategias eliminadas" } },
        { AppLocale::fr, "general.minutesAgo",
            { u"Il y a 0 minute", u"Il y a 1 minute", u"Il y a 2 minutes", u"Il y a 5 minutes" } },
        { AppLocale::fr, "team.hub.strategies",
            { u"Stratégie", u"Stratégie", u"Stratégies", u"Stratégies" } },
        { AppLocale::fr, "settings.cloudSync.changesWaiting",
            { u"0 modification en attente", u"1 modification en attente",
                u"2 modifications en attente", u"5 modifications en attente" } },
        { AppLocale::pt, "team.hub.strategies",
            { u"Estratégias", u"Estratégia", u"Estratégias", u"Estratégias" } },
        { AppLocale::pt, "strategies.framesCount",
            { u"0 quadros", u"1 quadro", u"2 quadros", u"5 quadros" } },
        { AppLocale::pt, "general.minutesAgo",
            { u"0 minutos atrás", u"1 minuto atrás", u"2 minutos atrás", u"5 minutos atrás" } },
    };
    const int counts[] = { 0, 1, 2, 5 };
    for (const Case& c : cases) {
        const LanguageTable* table = builtInTable(c.locale);
        if (!table)
            continue;
        const Translations tree(*table);
        const TextValue value = tree[QString::fromLatin1(c.key)];
        ASSERT_TRUE(value.isFunction()) << c.key;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(value({ { value.parameterNames().front(), TextArg(counts[i]) } }),
                QString::fromUtf16(c.forms[i]))
                << languageCode(c.locale).toStdString() << " " << c.key << " " << counts[i];
    }
}

// The active devices line has a sentence of its own for one device; the plural sentence serves
// every other count, zero too, also where the language reads zero as singular.
TEST(CountTextsTest, NoActiveDeviceReadsInThePluralSentence)
{
    const struct {
        AppLocale locale;
        const char16_t* none;
        const char16_t* one;
    } cases[] = {
        { AppLocale::en, u"0 active devices", u"1 active device" },
        { AppLocale::fr, u"0 appareils actifs", u"1 appareil actif" },
        { AppLocale::pt, u"0 dispositivos ativos", u"1 dispositivo ativo" },
    };
    for (const auto& c : cases) {
        const LanguageTable* table = builtInTable(c.locale);
        if (!table)
            continue;
        SCOPED_TRACE(languageCode(c.locale).toStdString());
        const Translations tree(*table);
        const TextValue plural = tree[QStringLiteral("devices.activeDevicesCount")];
        const TextValue single = tree[QStringLiteral("devices.activeDeviceCount")];
        ASSERT_TRUE(plural.isFunction() && single.isFunction());
        EXPECT_EQ(plural({ { QStringLiteral("count"), TextArg(0) } }), QString::fromUtf16(c.none));
        EXPECT_EQ(single({ { QStringLiteral("count"), TextArg(1) } }), QString::fromUtf16(c.one));
    }
}

// Every form of an entry: its text, its plural forms, its list entries and map values.
std::vector<std::string> formsOf(const Json& entry)
{
    std::vector<std::string> forms;
    for (const char* field : { "text", "zero", "one", "other" })
        if (entry.contains(field))
            forms.push_back(entry[field]);
    if (entry.contains("list"))
        for (const Json& item : entry["list"])
            forms.push_back(item);
    if (entry.contains("map"))
        for (const Json& item : entry["map"])
            forms.push_back(item[1]);
    return forms;
}

// A translated text is what the user reads and nothing more: no remark on its wording (a
// loanword, where it comes from) ran on into it when it was copied, which shows as a quotation
// mark with a bracket after it that never closes, an odd number of straight quotes, or the
// remark's own words.
TEST(TranslatedTexts, HoldNoTranslatorsRemark)
{
    const QRegularExpression runOn(QStringLiteral("\"\\s*\\([^)]*$"));
    const QRegularExpression remark(
        QStringLiteral("\\(the |\\bPart |(?i:loanword|\\bspec(ification)?\\b)"));
    for (AppLocale locale : { AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt }) {
        const Json data = readData(locale);
        ASSERT_FALSE(data.is_null()) << languageCode(locale).toStdString();
        for (const Json& entry : data["entries"]) {
            for (const std::string& form : formsOf(entry)) {
                SCOPED_TRACE(languageCode(locale).toStdString() + " "
                    + entry["key"].get<std::string>() + ": " + form);
                const QString text = q(form);
                EXPECT_FALSE(runOn.match(text).hasMatch());
                EXPECT_EQ(text.count(QLatin1Char('"')) % 2, 0);
                EXPECT_FALSE(remark.match(text).hasMatch());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueTest, ::testing::ValuesIn(builtInLocales()),
    [](const ::testing::TestParamInfo<AppLocale>& info) {
        return languageCode(info.param).toStdString();
    });

} // namespace
} // namespace velmora::i18n
