#include "data/models/backup/backup_manifest.h"

#include "data/models/backup/backup_exceptions.h"

#include "core/json.h"

#include <limits>

namespace velmora {

namespace {

const char* problemName(BackupProblem problem)
{
    switch (problem) {
    case BackupProblem::notABackup:
        return "notABackup";
    case BackupProblem::newerFormat:
        return "newerFormat";
    case BackupProblem::damaged:
        return "damaged";
    }
    return "damaged";
}

QString requiredString(const Json& object, const char* key)
{
    if (!object.contains(key))
        throw BackupFormatException(BackupProblem::notABackup);
    return readString(object[key], key);
}

int64_t countOf(const Json& object, const char* key)
{
    return object.contains(key) ? readInt(object[key], key) : 0;
}

BackupSeal sealFromJson(const Json& json)
{
    if (!json.is_object())
        throw BackupFormatException(BackupProblem::notABackup);
    BackupSeal seal;
    seal.kdf = readOptionalString(json, "kdf").value_or(QStringLiteral("argon2id"));
    for (const char* key : { "memoryKiB", "iterations", "parallelism", "salt", "check" })
        if (!json.contains(key))
            throw BackupFormatException(BackupProblem::notABackup);
    seal.memoryKiB = readInt(json["memoryKiB"], "memoryKiB");
    seal.iterations = readInt(json["iterations"], "iterations");
    seal.parallelism = readInt(json["parallelism"], "parallelism");
    seal.salt = readString(json["salt"], "salt");
    seal.check = readString(json["check"], "check");
    return seal;
}

} // namespace

BackupFormatException::BackupFormatException(BackupProblem problem)
    : BackupException(std::string("BackupFormatException(") + problemName(problem) + ")")
    , m_problem(problem)
{
}

QString backupKindFolder(BackupKind kind)
{
    switch (kind) {
    case BackupKind::strategyFolder:
        return QStringLiteral("folders/strategies");
    case BackupKind::templateFolder:
        return QStringLiteral("folders/templates");
    case BackupKind::strategy:
        return QStringLiteral("strategies");
    case BackupKind::template_:
        return QStringLiteral("templates");
    case BackupKind::plan:
        return QStringLiteral("plans");
    }
    return {};
}

QString backupKindName(BackupKind kind)
{
    switch (kind) {
    case BackupKind::strategyFolder:
        return QStringLiteral("BackupKind.strategyFolder");
    case BackupKind::templateFolder:
        return QStringLiteral("BackupKind.templateFolder");
    case BackupKind::strategy:
        return QStringLiteral("BackupKind.strategy");
    case BackupKind::template_:
        return QStringLiteral("BackupKind.template");
    case BackupKind::plan:
        return QStringLiteral("BackupKind.plan");
    }
    return {};
}

int64_t& BackupCounts::of(BackupKind kind)
{
    switch (kind) {
    case BackupKind::strategyFolder:
        return strategyFolders;
    case BackupKind::templateFolder:
        return templateFolders;
    case BackupKind::strategy:
        return strategies;
    case BackupKind::template_:
        return templates;
    case BackupKind::plan:
        break;
    }
    return plans;
}

QString BackupCounts::toString() const
{
    return QStringLiteral("BackupCounts(strategies: %1, templates: %2, strategyFolders: %3, "
                          "templateFolders: %4, plans: %5)")
        .arg(strategies)
        .arg(templates)
        .arg(strategyFolders)
        .arg(templateFolders)
        .arg(plans);
}

Json BackupSeal::toJson() const
{
    Json json = Json::object();
    json["kdf"] = velmora::toJson(kdf);
    json["memoryKiB"] = memoryKiB;
    json["iterations"] = iterations;
    json["parallelism"] = parallelism;
    json["salt"] = velmora::toJson(salt);
    json["check"] = velmora::toJson(check);
    return json;
}

int64_t BackupManifest::major() const
{
    const QString head = m.version.section(QLatin1Char('.'), 0, 0);
    if (head.isEmpty())
        return 0;
    for (const QChar c : head)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const qlonglong value = head.toLongLong(&ok);
    // Only an overflow fails here: a number that long is a far newer format.
    return ok ? value : std::numeric_limits<int64_t>::max();
}

BackupManifest BackupManifest::copyWith(const Changes& changes) const
{
    Fields f = m;
    if (changes.version)
        f.version = *changes.version;
    if (changes.createdAt)
        f.createdAt = *changes.createdAt;
    if (changes.appVersion)
        f.appVersion = *changes.appVersion;
    if (changes.counts)
        f.counts = *changes.counts;
    if (changes.seal)
        f.seal = *changes.seal;
    if (changes.checksums)
        f.checksums = *changes.checksums;
    return BackupManifest(std::move(f));
}

Json BackupManifest::toJson() const
{
    Json json = Json::object();
    json["version"] = velmora::toJson(m.version);
    json["createdAt"] = velmora::toJson(m.createdAt.toUtc().toIso8601());
    json["appVersion"] = velmora::toJson(m.appVersion);
    json["strategyCount"] = m.counts.strategies;
    json["templateCount"] = m.counts.templates;
    json["strategyFolderCount"] = m.counts.strategyFolders;
    json["templateFolderCount"] = m.counts.templateFolders;
    json["planCount"] = m.counts.plans;
    json["seal"] = m.seal ? m.seal->toJson() : Json(nullptr);
    Json checksums = Json::object();
    for (const auto& [path, digest] : m.checksums)
        checksums[path.toStdString()] = velmora::toJson(digest);
    json["checksums"] = std::move(checksums);
    json["isEncrypted"] = m.seal.has_value();
    return json;
}

BackupManifest BackupManifest::fromJson(const Json& json)
{
    try {
        if (!json.is_object())
            throw BackupFormatException(BackupProblem::notABackup);
        Fields f;
        f.version = json.contains("version") ? readString(json["version"], "version")
                                             : QStringLiteral("1.0");
        const auto createdAt = DateTime::tryParse(requiredString(json, "createdAt"));
        if (!createdAt)
            throw BackupFormatException(BackupProblem::notABackup);
        f.createdAt = createdAt->toUtc();
        f.appVersion = json.contains("appVersion") ? readString(json["appVersion"], "appVersion")
                                                   : QStringLiteral("unknown");
        f.counts.strategies = countOf(json, "strategyCount");
        f.counts.templates = countOf(json, "templateCount");
        f.counts.strategyFolders = countOf(json, "strategyFolderCount");
        f.counts.templateFolders = countOf(json, "templateFolderCount");
        f.counts.plans = countOf(json, "planCount");
        if (json.contains("seal") && !json["seal"].is_null())
            f.seal = sealFromJson(json["seal"]);
        if (json.contains("checksums")) {
            const Json& checksums = json["checksums"];
            if (!checksums.is_object())
                throw BackupFormatException(BackupProblem::notABackup);
            for (const auto& [path, digest] : checksums.items())
                f.checksums.set(toQString(path), readString(digest, "checksum"));
        }
        return BackupManifest(std::move(f));
    } catch (const BackupFormatException&) {
        throw;
    } catch (const std::exception&) {
        throw BackupFormatException(BackupProblem::notABackup);
    }
}

} // namespace velmora
