// Per language: (a) every key path, shuffled, through the root's flat lookup (the text of plain
// keys) against a prebuilt QHash of the same pairs; (b) building the table and the tree from
// nothing plus one read against reading the data file and parsing it with nlohmann-json.

#include "../support/median_time.h"
#include "i18n/language_table.h"
#include "i18n/languages.h"
#include "i18n/translations.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace velmora::i18n;
using velmora::bench::median;
using velmora::bench::medianMilliseconds;

namespace {

QString keyOf(const TextEntry& entry)
{
    return QString::fromUtf16(entry.key.data(), static_cast<qsizetype>(entry.key.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main()
{
    std::size_t sink = 0;
    double worstLookup = 0;
    double worstLoad = 0;
    for (AppLocale locale : kAppLocales) {
        if (locale == AppLocale::en || !builtInTable(locale))
            continue;
        const std::string code = languageCode(locale).toStdString();
        const LanguageTable& table = *builtInTable(locale);
        const Translations tree(table);

        // (a) The same pairs in a plain hash, and every key path in a shuffled order.
        QHash<QString, QString> pairs;
        QStringList keys;
        for (int i = 0; i < table.size(); ++i) {
            const QString key = keyOf(table.entry(i));
            keys.append(key);
            const TextValue value = tree[key];
            // A deep copy: a key sharing the query's storage would let the hash skip comparing
            // characters, which no caller's key path ever does.
            pairs.insert(
                QString(key.constData(), key.size()), value.isText() ? value.toText() : QString());
        }
        std::mt19937 random(27);
        std::shuffle(keys.begin(), keys.end(), random);
        const auto throughTree = [&] {
            for (const QString& key : keys) {
                const TextValue value = tree[key];
                sink += value.isText() ? static_cast<std::size_t>(value.toText().size()) : 1u;
            }
        };
        const auto throughHash = [&] {
            for (const QString& key : keys)
                sink += static_cast<std::size_t>(pairs.value(key).size());
        };

        // (b) A table and tree from nothing and one read, against reading and parsing the file.
        const std::string path = std::string(VELMORA_I18N_DATA_DIR) + "/strings_" + code + ".json";
        readFile(path); // into the page cache
        const auto build = [&] {
            const auto fresh = makeTable(locale);
            const Translations freshTree(*fresh);
            sink += static_cast<std::size_t>(freshTree[u"general.cancel"].toText().size());
        };
        const auto parse = [&] {
            const auto json = nlohmann::ordered_json::parse(readFile(path));
            sink += json["entries"].size();
        };

        throughTree();
        throughHash();
        build();
        parse();
        std::vector<double> lookupRatios;
        std::vector<double> loadRatios;
        for (int round = 0; round < 15; ++round) {
            const double hash = medianMilliseconds(3, throughHash);
            const double ours = medianMilliseconds(3, throughTree);
            lookupRatios.push_back(ours / hash);
            const double parsed = medianMilliseconds(1, parse);
            const double built = medianMilliseconds(1, build);
            loadRatios.push_back(built / parsed);
        }
        const double lookup = median(lookupRatios);
        const double load = median(loadRatios);
        worstLookup = std::max(worstLookup, lookup);
        worstLoad = std::max(worstLoad, load);
        std::printf("ms texts_lookup_%s %.3f\n", code.c_str(), medianMilliseconds(5, throughTree));
        std::printf("ms texts_hashmap_%s %.3f\n", code.c_str(), medianMilliseconds(5, throughHash));
        std::printf("ms texts_load_%s %.3f\n", code.c_str(), medianMilliseconds(5, build));
        std::printf("ms texts_parse_%s %.3f\n", code.c_str(), medianMilliseconds(5, parse));
        std::printf("ratio texts_lookup_%s_vs_hashmap %.3f\n", code.c_str(), lookup);
        std::printf("ratio texts_load_%s_vs_parse %.3f\n", code.c_str(), load);
    }
    std::printf("checksum %zu\n", sink % 1000);
    std::printf("ratio texts_lookup_vs_hashmap %.3f\n", worstLookup);
    std::printf("ratio texts_load_vs_parse %.3f\n", worstLoad);
    return 0;
}
