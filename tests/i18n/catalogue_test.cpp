// Walks the English data file: every key path answers the flat lookup with its text, and every
// key that the tree offers as a member gives the same text through the generated classes.

#include "i18n/typed_access.h"

#include "i18n/language_table.h"
#include "i18n/translations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QFile>

#include <map>
#include <set>

namespace velmora::i18n {
namespace {

using Json = nlohmann::ordered_json;

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// What a text should read once filled: each {name} of a parameter replaced by its argument.
QString expectedFill(
    QString text, const std::vector<std::string>& params, const std::map<QString, TextArg>& args)
{
    for (const auto& p : params)
        text.replace(QLatin1Char('{') + q(p) + QLatin1Char('}'), args.at(q(p)).text());
    return text;
}

std::string formFor(const Json& entry, double count)
{
    if (count == 0 && entry.contains("zero"))
        return entry["zero"];
    if (count == 1 && entry.contains("one"))
        return entry["one"];
    return entry["other"];
}

class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QFile file(QStringLiteral(VELMORA_I18N_DATA_EN));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        s_data = new Json(Json::parse(file.readAll().toStdString()));
    }
    static void TearDownTestSuite()
    {
        delete s_data;
        s_data = nullptr;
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

    static Json* s_data;
    Translations m_tree;
};

Json* CatalogueTest::s_data = nullptr;

TEST_F(CatalogueTest, EveryKeyPathAnswersTheFlatLookupWithItsText)
{
    int keys = 0;
    for (const Json& entry : (*s_data)["entries"]) {
        const QString key = q(entry["key"]);
        SCOPED_TRACE(key.toStdString());
        if (entry.contains("list") || entry.contains("map")) {
            const bool isList = entry.contains("list");
            const Json& items = isList ? entry["list"] : entry["map"];
            for (size_t i = 0; i < items.size(); ++i) {
                const QString last = isList ? QString::number(i) : q(items[i][0]);
                const QString text = q(isList ? items[i] : items[i][1]);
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
            EXPECT_EQ(value.toText(), q(entry["text"]));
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
            const std::string form = entry.contains("count") ? formFor(entry, count)
                                                             : entry["text"].get<std::string>();
            const QString expected = expectedFill(q(form), params, args);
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

TEST_F(CatalogueTest, EveryMemberOfTheTreeReadsAsItsKeyPath)
{
    std::set<std::string> namespaces;
    for (const Json& ns : (*s_data)["namespaces"])
        namespaces.insert(ns.get<std::string>());
    std::map<std::string, const Json*> members;
    for (const Json& entry : (*s_data)["entries"]) {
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

TEST_F(CatalogueTest, NamespacePathsAndNearMissesAreNoKeys)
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

} // namespace
} // namespace velmora::i18n
