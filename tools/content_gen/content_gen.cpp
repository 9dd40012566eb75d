// Writes the built-in plays, drills, rules, starter templates and tutorial plays with their
// manifest, one entry per name the English text tree gives under "defaults.".

#include "content_plays.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <exception>
#include <map>
#include <set>

namespace velmora {

using namespace content;

namespace {

// The facet tags an entry's English texts point to, in the vocabulary's order.
QStringList tagsOf(const EntryTexts& texts, const QString& kind, bool school)
{
    const QString all = (texts.segment + u' ' + texts.name + u' ' + texts.description + u' '
        + texts.captionTexts.join(u' '))
                            .toLower();
    const auto has = [&all](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (all.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    QStringList tags;
    tags.append(school ? QStringLiteral("school") : QStringLiteral("club"));
    tags.append(school ? QStringLiteral("youth") : QStringLiteral("senior"));
    if (has({ "decid", "decision", "choice", "choose", "option" }))
        tags.append(QStringLiteral("decision"));
    if (has({ "read", "spot", "see where", "look at" }))
        tags.append(QStringLiteral("read"));
    if (kind != u"rule" && has({ "attack", "score", "finish", "shot", "shoot", "try" }))
        tags.append(QStringLiteral("attack"));
    if (has({ "defen", "block", "tackle", "press", "cover", "mark" }))
        tags.append(QStringLiteral("defence"));
    if (has({ "pass" }))
        tags.append(QStringLiteral("pass"));
    if (has({ "dribbl", "bounce" }))
        tags.append(QStringLiteral("dribble"));
    if (has({ "goalkeeper", "keeper" }))
        tags.append(QStringLiteral("goalkeeper"));
    if (has({ "counter", "fast break", "transition", "won back", "win it" }))
        tags.append(QStringLiteral("transition"));
    if (has({ "corner", "lineout", "inbound", "set play", "screen", "kick-off", "kickoff",
            "serve" }))
        tags.append(QStringLiteral("set-play"));
    if (has({ "restart", "kick-off", "throw-in", "kick-in", "free kick", "penalty" }))
        tags.append(QStringLiteral("restarts"));
    if (has({ "call", "talk", "signal", "communicat" }))
        tags.append(QStringLiteral("communication"));
    if (has({ "safe", "tackl", "contact" }))
        tags.append(QStringLiteral("safety"));
    if (has({ "4 v 4", "3 v 3", "2 v 2", "small goals", "game form", "4v4", "3v3" }))
        tags.append(QStringLiteral("small-sided"));
    if (has({ "reference game", "assessment game", "reference" }))
        tags.append(QStringLiteral("reference-game"));
    if (kind == u"rule" || has({ "referee", "whistle" }))
        tags.append(QStringLiteral("refereeing"));
    if (has({ "1 v 1", "1v1", "one against one", "one-on-one" }))
        tags.append(QStringLiteral("one-v-one"));
    return tags;
}

// Exercises that train one skill; the laws are rules and everything else a play.
const std::set<QString> drills {
    QStringLiteral("passingDrill2v1"),
    QStringLiteral("overlapDrill3v2"),
    QStringLiteral("twoVOneChoix"),
    QStringLiteral("autourDuRuck"),
    QStringLiteral("avantageAttaque"),
    QStringLiteral("dosTourne"),
    QStringLiteral("enAvance"),
    QStringLiteral("garderInterieur"),
    QStringLiteral("glisse"),
    QStringLiteral("jeRecoisJePasse"),
    QStringLiteral("plaquageFaceCote"),
    QStringLiteral("replacementDefensif"),
    QStringLiteral("surnombreZones"),
    QStringLiteral("unSeulChoix"),
    QStringLiteral("vague"),
    QStringLiteral("zoneAAtteindre"),
    QStringLiteral("coteFaible"),
    QStringLiteral("rondo"),
    QStringLiteral("oneTwoFinish"),
    QStringLiteral("threeVOneCategorieF"),
    QStringLiteral("fermerPresserSuccessivement"),
    QStringLiteral("gardienSortiesCodeCouleurs"),
    QStringLiteral("pontonniers"),
    QStringLiteral("remediation3c13c3"),
    QStringLiteral("threeManWeave"),
    QStringLiteral("shellDrill"),
    QStringLiteral("twoVOneInattendu"),
    QStringLiteral("demenageurs3"),
    QStringLiteral("retourDesDefenseurs"),
    QStringLiteral("troisCones"),
    QStringLiteral("contreAttaqueCouloirs"),
    QStringLiteral("pepperDrill"),
    QStringLiteral("perceptionDirectionAttaque"),
    QStringLiteral("placementGrandTerrain"),
    QStringLiteral("relaisOuPasRelais"),
    QStringLiteral("wingShotDrill"),
    QStringLiteral("overload3v1"),
    QStringLiteral("gkOutlet2v1"),
    QStringLiteral("zones2v1"),
    QStringLiteral("mirrorDribble"),
    QStringLiteral("attrapeMoi"),
    QStringLiteral("envahisseurs"),
    QStringLiteral("gardienDemiLune"),
    QStringLiteral("monterHarcelerGlisser"),
    QStringLiteral("relaisTirs"),
    QStringLiteral("contreAttaqueBasique"),
    QStringLiteral("echauffementAilier"),
    QStringLiteral("echauffementArriere"),
    QStringLiteral("fixerTirerIntervalle"),
    QStringLiteral("twoVOnePasseArriere"),
    QStringLiteral("angleDePoursuite"),
    QStringLiteral("arbreDesTraces"),
    QStringLiteral("courseEnBut1c1"),
    QStringLiteral("portesPiegees"),
    QStringLiteral("multiShuttleNetDrill"),
    QStringLiteral("rorarozoduFootwork"),
    QStringLiteral("singlesClearDropNet"),
    QStringLiteral("mazelRelationDemiCentreArriere"),
};

// The lesson each tutorial play serves.
const std::map<QString, QString> lessons {
    { QStringLiteral("createFirst"), QStringLiteral("create_first") },
    { QStringLiteral("editorWorkspace"), QStringLiteral("editor_workspace") },
    { QStringLiteral("customizeObjects"), QStringLiteral("customize_objects") },
    { QStringLiteral("sharePublish"), QStringLiteral("share_publish") },
    { QStringLiteral("advancedViews"), QStringLiteral("advanced_views") },
    { QStringLiteral("paceAnimation"), QStringLiteral("pace_animation") },
    { QStringLiteral("drawing"), QStringLiteral("drawing_tools") },
    { QStringLiteral("exploreStrategy"), QStringLiteral("explore_strategy") },
    { QStringLiteral("watchAnimations"), QStringLiteral("watch_animations") },
    { QStringLiteral("annotateField"), QStringLiteral("annotate_field") },
};

struct SportShape {
    int team = 5; // a full side
    int play = 4; // attackers of a play without a count in its name
    bool keepers = false;
};

SportShape shapeOf(const QString& activityId)
{
    static const std::map<QString, SportShape> shapes {
        { QStringLiteral("rugby"), { 15, 6, false } },
        { QStringLiteral("soccer"), { 11, 5, true } },
        { QStringLiteral("basketball"), { 5, 5, false } },
        { QStringLiteral("volleyball"), { 6, 6, false } },
        { QStringLiteral("handball"), { 7, 6, true } },
        { QStringLiteral("americanFootball"), { 11, 7, false } },
        { QStringLiteral("badminton"), { 2, 2, false } },
        { QStringLiteral("table_tennis"), { 2, 2, false } },
        { QStringLiteral("tennis"), { 2, 2, false } },
        { QStringLiteral("baseball"), { 9, 9, false } },
        { QStringLiteral("tchoukball"), { 7, 6, false } },
        { QStringLiteral("dancing"), { 8, 8, false } },
        { QStringLiteral("theater"), { 5, 5, false } },
        { QStringLiteral("rocketLeague"), { 3, 3, false } },
        { QStringLiteral("synchronized_swimming"), { 8, 8, false } },
    };
    const auto found = shapes.find(activityId);
    return found == shapes.end() ? SportShape {} : found->second;
}

int wordNumber(const QString& word)
{
    static const QStringList words { QStringLiteral("zero"), QStringLiteral("one"),
        QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
        QStringLiteral("five"), QStringLiteral("six"), QStringLiteral("seven"),
        QStringLiteral("eight"), QStringLiteral("nine"), QStringLiteral("ten"),
        QStringLiteral("eleven"), QStringLiteral("twelve") };
    bool ok = false;
    const int n = word.toInt(&ok);
    return ok ? n : static_cast<int>(words.indexOf(word.toLower()));
}

// "4 v 2", "3v1", "3 c 1", "7-on-7", "sixVSix" in the name, the id or the description.
std::optional<std::pair<int, int>> countsOf(const EntryTexts& texts)
{
    static const QRegularExpression digits(
        QStringLiteral("(?<![0-9])([0-9]{1,2}) ?(?:v|c|-on-|vs|against) ?([0-9]{1,2})(?![0-9])"));
    static const QRegularExpression words(
        QStringLiteral("(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)V(One|Two|"
                       "Three|Four|Five|Six|Seven|Eight|Nine|Ten|Eleven|Twelve)"));
    for (const QString& text : { texts.name, texts.segment, texts.description }) {
        const QRegularExpressionMatch m = digits.match(text);
        if (m.hasMatch())
            return std::pair { m.captured(1).toInt(), m.captured(2).toInt() };
    }
    const QRegularExpressionMatch m = words.match(texts.segment);
    if (m.hasMatch())
        return std::pair { wordNumber(m.captured(1)), wordNumber(m.captured(2)) };
    return std::nullopt;
}

bool writeJson(const QString& path, const Json& json)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QByteArray::fromStdString(dumpJson(json)));
    file.write("\n");
    return true;
}

} // namespace

} // namespace velmora

int main(int argc, char** argv)
{
    using namespace velmora;
    using namespace velmora::content;
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-content-gen STRINGS_EN_JSON OUT_DIR\n");
        return 2;
    }
    registerAllActivities();
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const Json tree = parseJson(source.readAll().toStdString());
    const QString out = QString::fromLocal8Bit(argv[2]);

    // The entries in tree order.
    std::vector<EntryTexts> entries;
    std::map<QString, std::size_t> byBase;
    for (const Json& row : tree["entries"]) {
        const QString key = toQString(row["key"].get<std::string>());
        const QString text
            = row.contains("text") ? toQString(row["text"].get<std::string>()) : QString();
        const QStringList parts = key.split(u'.');
        EntryTexts texts;
        QStringList rest;
        if (parts.size() >= 5 && parts[0] == u"defaults"
            && (parts[2] == u"strategies" || parts[2] == u"templates")) {
            texts = { .sportKey = parts[1], .list = parts[2], .segment = parts[3] };
            rest = parts.mid(4);
        } else if (parts.size() >= 4 && parts[0] == u"defaults" && parts[1] == u"tutorials") {
            texts = {
                .sportKey = parts[1], .list = QStringLiteral("tutorials"), .segment = parts[2]
            };
            rest = parts.mid(3);
        } else {
            continue;
        }
        texts.keyBase = parts.mid(0, parts.size() - rest.size()).join(u'.');
        auto [at, added] = byBase.try_emplace(texts.keyBase, entries.size());
        if (added)
            entries.push_back(texts);
        EntryTexts& entry = entries[at->second];
        if (rest == QStringList { QStringLiteral("name") })
            entry.name = text;
        else if (rest == QStringList { QStringLiteral("description") })
            entry.description = text;
        else if (rest.size() == 2 && rest[0] == u"captions") {
            entry.captions.append(rest[1]);
            entry.captionTexts.append(text);
        } else if (rest.size() == 2 && rest[0] == u"labels") {
            entry.labels.append(rest[1]);
            entry.labelTexts.append(text);
        } else if (rest.size() == 2 && rest[0] == u"branches") {
            entry.branches.append(rest[1]);
            entry.branchTexts.append(text);
        }
    }

    // Sport keys of the tree to activity ids.
    const auto activityOf = [](const QString& sportKey) {
        for (const QString& id : ActivityRegistry::instance().ids()) {
            if (QString(id).remove(u'_').toLower() == sportKey.toLower())
                return id;
        }
        return sportKey;
    };
    std::map<QString, int> segmentUses;
    for (const EntryTexts& e : entries)
        ++segmentUses[e.segment];
    std::map<QString, int> seen;
    Json manifest { { "version", 1 }, { "strategies", Json::array() },
        { "templates", Json::array() }, { "tutorials", Json::array() } };
    std::map<QString, int> sortOrders;
    for (const EntryTexts& texts : entries) {
        const bool tutorial = texts.list == u"tutorials";
        const QString activityId = tutorial ? QStringLiteral("soccer") : activityOf(texts.sportKey);
        // A segment two sports share takes the later sport in front.
        QString id = texts.segment;
        if (segmentUses[texts.segment] > 1 && seen[texts.segment]++ > 0)
            id = texts.sportKey + id.left(1).toUpper() + id.mid(1);
        const SportShape shape = shapeOf(activityId);
        PlayPlan plan;
        plan.activityId = activityId;
        plan.kind = tutorial || texts.list == u"templates" ? QStringLiteral("play")
            : id.startsWith(QStringLiteral("law"))         ? QStringLiteral("rule")
            : drills.contains(id)                          ? QStringLiteral("drill")
                                                           : QStringLiteral("play");
        const bool school = !texts.captions.isEmpty();
        if (const auto counts = countsOf(texts)) {
            plan.attackers = std::clamp(counts->first, 1, 12);
            plan.defenders = std::clamp(counts->second, 0, 12);
        } else if (texts.list == u"templates") {
            plan.attackers = shape.team;
            const bool versus = texts.segment.contains(QStringLiteral("Vs"))
                || texts.segment.contains(QStringLiteral("Receive"))
                || texts.segment.contains(QStringLiteral("Doubles"));
            plan.defenders = versus ? shape.team : 0;
        } else {
            plan.attackers = shape.play;
            plan.defenders = std::max(0, shape.play - 1);
        }
        plan.goalkeepers = shape.keepers && plan.defenders > 0
            && !texts.segment.contains(QStringLiteral("Lineup"));
        const int mainCaptions = static_cast<int>(texts.captions.size());
        plan.mainFrames = std::clamp((mainCaptions + 1) / 2, 3, 12);
        if (id.contains(QStringLiteral("rondo"), Qt::CaseInsensitive)) {
            // Played in a small square: no keeper, the ball once round the four sides.
            plan.rondo = true;
            plan.goalkeepers = false;
            plan.mainFrames = std::max(plan.mainFrames, plan.attackers + 1);
        }
        QString lesson;
        if (tutorial) {
            lesson = lessons.at(texts.segment);
            plan.attackers = 5;
            plan.defenders = 4;
            plan.goalkeepers = true;
            plan.mainFrames = 3;
            if (lesson == u"create_first")
                plan.empty = true;
            if (lesson == u"pace_animation")
                plan.mainFrames = 5;
            if (lesson == u"advanced_views" || lesson == u"watch_animations")
                plan.plainBranch = QStringLiteral("Switch of play");
        }
        const QString folder = tutorial ? QStringLiteral("tutorials") : texts.sportKey;
        const QString asset = folder + u'/' + id + QStringLiteral(".json");
        // An entry posed by hand has its script under poses/<folder>/<id>.json.
        Json play;
        QFile script(QStringLiteral(VELMORA_CONTENT_POSES "/") + asset);
        if (script.open(QIODevice::ReadOnly)) {
            try {
                play = composeScripted(texts, plan, parseJson(script.readAll().toStdString()));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(asset), e.what());
                return 1;
            }
        } else {
            play = composePlay(texts, plan);
        }
        if (!writeJson(out + u'/' + asset, play)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(asset));
            return 1;
        }
        Json entry { { "id", toJson(id) }, { "activityId", toJson(activityId) },
            { "asset", toJson(asset) },
            { "nameKey", toJson(texts.keyBase + QStringLiteral(".name")) } };
        if (!texts.description.isEmpty())
            entry["descriptionKey"] = toJson(texts.keyBase + QStringLiteral(".description"));
        entry["kind"] = toJson(plan.kind);
        if (!tutorial && texts.list == u"strategies") {
            Json tags = Json::array();
            for (const QString& tag : tagsOf(texts, plan.kind, school))
                tags.push_back(toJson(tag));
            entry["tags"] = tags;
        }
        entry["sortOrder"] = sortOrders[folder + u'/' + texts.list]++;
        if (tutorial)
            entry["tutorialId"] = toJson(lesson);
        manifest[texts.list.toStdString()].push_back(entry);
    }
    if (!writeJson(out + QStringLiteral("/manifest.json"), manifest)) {
        std::fprintf(stderr, "cannot write the manifest\n");
        return 1;
    }
    std::printf("%zu strategies, %zu templates, %zu tutorials\n", manifest["strategies"].size(),
        manifest["templates"].size(), manifest["tutorials"].size());
    return 0;
}
