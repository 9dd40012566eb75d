/*
 * Finds a newer package in the release feed, brings it into the packages folder and hands it to
 * the Velopack updater. checkAndStage() picks the newest full package and gets it, from deltas
 * where that is smaller, otherwise by a full download. apply() verifies the staged file again and
 * starts the updater, and reconcile() decides in a later run, from a stored note, whether the new
 * version is in place. What has to outlive the process is kept in the state store, which is
 * changed by passing it a function on the record.
 */
#include "data/services/update/app_update_service.h"

#include "core/semantic_version.h"
#include "data/data_helpers.h"
#include "data/services/update/update_downloader.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_feed_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <zip.h>

namespace velmora {

namespace {

// Reads the version from the first .nuspec at the root of the package. Takes over the archive and
// closes it before returning; a null archive gives no version, so callers can pass on a failed
// open.
std::optional<QString> versionInArchive(zip_t* archive)
{
    if (!archive)
        return std::nullopt;
    std::optional<QString> result;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw)
            break;
        const QString name = QString::fromUtf8(raw);
        // Only root entries count: "app.nuspec" is taken, "lib/app.nuspec" is skipped.
        if (name.endsWith(QLatin1Char('/')) || name.contains(QLatin1Char('/'))
            || !name.endsWith(QStringLiteral(".nuspec")))
            continue;
        // The declared size is checked before the buffer is allocated; a manifest above 1,048,576
        // bytes gives no version. Failures leave the loop with break, not return, so that the
        // archive is still closed below.
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE) || stat.size > (1u << 20))
            break;
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!entry)
            break;
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        const zip_int64_t read = zip_fread(entry, bytes.data(), stat.size);
        zip_fclose(entry);
        // A short read would leave zero bytes at the end of the buffer, so anything but the full
        // size counts as unreadable.
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
            break;
        // "<version> 1.4.0 </version>" gives "1.4.0", without the spaces around it.
        static const QRegularExpression element(
            QStringLiteral("<version>\\s*([^<\\s]+)\\s*</version>"));
        const QRegularExpressionMatch match = element.match(QString::fromUtf8(bytes));
        if (match.hasMatch())
            result = match.captured(1);
        // The first root manifest decides, even when it has no version; later ones are not tried.
        break;
    }
    zip_discard(archive);
    return result;
}

// A version that does not parse counts as not newer, so reconcile() drops a staged update that
// carries one.
bool newer(const QString& a, const SemanticVersion& b)
{
    const auto parsed = tryParseVersion(a);
    return parsed && isNewer(*parsed, b);
}

} // namespace

std::optional<QString> packageVersionOf(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    return versionInArchive(archive);
}

std::optional<QString> packageVersionOfBytes(const QByteArray& zipBytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays with `zipBytes`. The bytes are not
    // copied, so they must live as long as the archive; versionInArchive() closes it before this
    // function returns.
    zip_source_t* source = zip_source_buffer_create(
        zipBytes.constData(), static_cast<zip_uint64_t>(zipBytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // After a failed open the source still belongs to this function. After a successful one
        // the archive owns it and frees it when closed.
        zip_source_free(source);
        return std::nullopt;
    }
    return versionInArchive(archive);
}

// The highest full package of this app above the running version. With 1.2.0 running and 1.2.0,
// 1.4.0 and 1.3.0 in the feed, the result is 1.4.0. Assets whose version does not parse are passed
// over, and of two equal versions the first one stays.
std::optional<UpdateAsset> newestFullPackage(const UpdateFeed& feed, const QString& running)
{
    const auto base = tryParseVersion(running);
    if (!base)
        return std::nullopt;
    std::optional<UpdateAsset> kept;
    std::optional<SemanticVersion> keptVersion;
    for (const UpdateAsset& asset : feed.assets) {
        if (asset.type != UpdateAssetType::full
            || asset.packageId != QLatin1String(AppUpdateService::kPackId))
            continue;
        const auto version = tryParseVersion(asset.version);
        if (!version || compareVersions(*version, *base) <= 0)
            continue;
        if (!kept || compareVersions(*version, *keptVersion) > 0) {
            kept = asset;
            keptVersion = version;
        }
    }
    return kept;
}

// The deltas that lead from the running version to the target, oldest first. Each full release
// after `running` up to the target needs a delta of its own version: from 1.0.0 to 1.2.0 with
// fulls 1.1.0 and 1.2.0, the chain is delta 1.1.0, then delta 1.2.0. If one is missing there is no
// chain, because the next delta would lack its base.
std::optional<std::vector<UpdateAsset>> deltaChain(
    const UpdateFeed& feed, const QString& running, const UpdateAsset& target)
{
    const auto base = tryParseVersion(running);
    const auto last = tryParseVersion(target.version);
    if (!base || !last)
        return std::nullopt;
    std::vector<SemanticVersion> fulls;
    std::vector<std::pair<SemanticVersion, UpdateAsset>> deltas;
    for (const UpdateAsset& asset : feed.assets) {
        if (asset.packageId != QLatin1String(AppUpdateService::kPackId))
            continue;
        const auto version = tryParseVersion(asset.version);
        if (!version || compareVersions(*version, *base) <= 0
            || compareVersions(*version, *last) > 0)
            continue;
        if (asset.type == UpdateAssetType::full) {
            fulls.push_back(*version);
            continue;
        }
        // A delta without a digest or a size is treated as absent, which breaks the chain if its
        // version is needed.
        if (!asset.sha256 || asset.size <= 0)
            continue;
        bool replaced = false;
        // One delta per version: a later asset of the same version takes the place of the earlier
        // one.
        for (auto& [v, kept] : deltas) {
            if (compareVersions(v, *version) == 0) {
                kept = asset;
                replaced = true;
            }
        }
        if (!replaced)
            deltas.emplace_back(*version, asset);
    }
    // Also protects fulls.back() below, and so a returned chain has at least one delta.
    if (fulls.empty())
        return std::nullopt;
    std::stable_sort(
        fulls.begin(), fulls.end(), [](const SemanticVersion& a, const SemanticVersion& b) {
            return compareVersions(a, b) < 0;
        });
    // Needs the sorted order, as std::unique only drops neighbours. A version listed twice would
    // otherwise put its delta into the chain twice.
    fulls.erase(std::unique(fulls.begin(), fulls.end(),
                    [](const SemanticVersion& a, const SemanticVersion& b) {
                        return compareVersions(a, b) == 0;
                    }),
        fulls.end());
    // The last step has to be the target itself, or the chain would end at an older version.
    if (compareVersions(fulls.back(), *last) != 0)
        return std::nullopt;
    std::vector<UpdateAsset> chain;
    for (const SemanticVersion& v : fulls) {
        const auto it = std::find_if(deltas.begin(), deltas.end(),
            [&v](const auto& entry) { return compareVersions(entry.first, v) == 0; });
        if (it == deltas.end())
            return std::nullopt;
        chain.push_back(it->second);
    }
    return chain;
}

AppUpdateService::AppUpdateService(Parts parts)
    : m_parts(std::move(parts))
{
}

// checkAndStage() protects this name from the sweep and rebuildFromDeltas() looks for it as the
// base, so both have to build it here.
QString AppUpdateService::fullPackageName(const QString& version)
{
    return QLatin1String(kPackId) + QLatin1Char('-') + version + QStringLiteral("-full.nupkg");
}

// The lookup runs once and its result is kept, also when nothing was found; `m_located` tells "not
// looked yet" from "no install". A `locate` function in the parts takes the place of the locator's
// own method, but is used only when there is a locator.
std::optional<VelopackInstall> AppUpdateService::install()
{
    if (!m_located) {
        m_located = true;
        if (m_parts.locator)
            m_install
                = m_parts.locate ? m_parts.locate(*m_parts.locator) : m_parts.locator->locate();
    }
    return m_install;
}

bool AppUpdateService::trustConfigured() const
{
    return m_parts.feedClient && m_parts.feedClient->trust().isConfigured();
}

Task<UpdateStateRecord> AppUpdateService::state()
{
    return m_parts.stateStore->load();
}

// A host other than osx or linuxFolder gets the "win" channel. A Linux folder install on beta
// gives "linux-beta".
QString AppUpdateService::channelFor(bool beta, VelopackHost host)
{
    QString base = QStringLiteral("win");
    if (host == VelopackHost::osx)
        base = QStringLiteral("osx");
    else if (host == VelopackHost::linuxFolder)
        base = QStringLiteral("linux");
    return beta ? base + QStringLiteral("-beta") : base;
}

// A minimum or running version that does not parse demands no update. With a minimum of 2.0.0, a
// running 1.9.0 has to update.
bool AppUpdateService::requiresUpdate(const UpdateStateRecord& record) const
{
    const auto minimum = tryParseVersion(record.minimumSupportedVersion);
    const auto running = tryParseVersion(m_parts.runningVersion());
    return minimum && running && isNewer(*minimum, *running);
}

Task<UpdateCheckOutcome> AppUpdateService::checkAndStage(Progress onProgress)
{
    const std::optional<VelopackInstall> located = install();
    if (!located)
        throw UpdateFailure(UpdateStage::check, QStringLiteral("not a Velopack install"));
    const QString runningText = m_parts.runningVersion();
    const auto running = tryParseVersion(runningText);
    if (!running)
        throw UpdateFailure(UpdateStage::check, QStringLiteral("version ") + runningText);
    const UpdateStateRecord record = co_await m_parts.stateStore->load();
    const QString channel = channelFor(record.betaChannel, located->paths.host);
    const VerifiedRelease release
        = co_await m_parts.feedClient->fetch(channel, record.lastAcceptedGeneratedAt);
    const int64_t now = m_parts.nowMs();
    const SignedUpdateManifest manifest = release.manifest;
    // Stored before any package is looked for, so the minimum version and the check time are kept
    // even when the download below fails.
    const auto change0 = [manifest, now](UpdateStateRecord r) {
        r.lastAcceptedGeneratedAt = manifest.generatedAt;
        r.minimumSupportedVersion = manifest.minimumSupportedVersion;
        r.lastCheckAtMs = now;
        return r;
    };
    const UpdateStateRecord fetched = co_await m_parts.stateStore->update(change0);
    const QString runningName = runningText.trimmed();
    const std::optional<UpdateAsset> target = newestFullPackage(release.feed, runningName);
    if (!target) {
        // Nothing in the feed is newer than the running version, so an update staged by an earlier
        // check is withdrawn.
        if (fetched.staged) {
            const auto change1 = [](UpdateStateRecord r) {
                r.staged.reset();
                return r;
            };
            co_await m_parts.stateStore->update(change1);
        }
        co_return CheckUpToDate {};
    }
    const QString expected = UpdateDownloader::expectedDigest(*target);
    std::optional<Built> built
        = co_await rebuildFromDeltas(runningName, *located, onProgress, release, *target);
    // No result from the deltas, for whatever reason, leads to the full download.
    if (!built) {
        const QString path = co_await m_parts.downloader->download(
            *target, release.channelFolderUrl, onProgress, located->paths.packagesDir);
        built = Built { path, expected, target->size };
    }
    // The digest apply() will check the file against: the one from the feed for a download, the
    // one computed from the result for a rebuilt package.
    const StagedUpdate staged { target->version, built->path, built->digest, built->size,
        target->notesMarkdown };
    const auto change2 = [staged](UpdateStateRecord r) {
        r.staged = staged;
        return r;
    };
    co_await m_parts.stateStore->update(change2);
    // The package of the running version is kept next to the staged one because the next rebuild
    // from deltas needs it as its base.
    const QSet<QString> keep { fullPackageName(runningName), QFileInfo(staged.path).fileName() };
    UpdateDownloader::sweep(keep, located->paths.packagesDir);
    co_return CheckStaged { staged };
}

// Patches the package of the running version step by step up to the target. Failures in the steps
// are caught and give no result, so the caller can fall back to the full download. The reference
// parameters must outlive the task; checkAndStage() awaits it at once, with its own locals.
Task<std::optional<AppUpdateService::Built>> AppUpdateService::rebuildFromDeltas(
    const QString& running, const VelopackInstall& install, Progress onProgress,
    const VerifiedRelease& release, const UpdateAsset& target)
{
    const QString packages = install.paths.packagesDir;
    const QString base = QDir(packages).filePath(fullPackageName(running));
    if (!QFileInfo(base).isFile())
        co_return std::nullopt;
    const std::optional<std::vector<UpdateAsset>> chain = deltaChain(release.feed, running, target);
    if (!chain)
        co_return std::nullopt;
    int64_t total = 0;
    for (const UpdateAsset& delta : *chain)
        total += delta.size;
    // Deltas are used only if they save download: 12 MB and 9 MB against a full package of 20 MB
    // make 21, so the full one is fetched. The file name from the feed becomes part of paths below
    // and has to pass the name check first.
    if (total >= target.size || !sanitizeAssetFileName(target.fileName))
        co_return std::nullopt;
    std::vector<QString> temporaries;
    std::optional<Built> result;
    try {
        // `current` is the input of the next patch. The chain is never empty, so after the loop it
        // names a step file, and the rename below cannot move the base package away.
        QString current = base;
        const int n = static_cast<int>(chain->size());
        for (int i = 0; i < n; ++i) {
            const UpdateAsset& delta = (*chain)[static_cast<std::size_t>(i)];
            const Progress step = [onProgress, i, n](double p) {
                // Gives each delta an equal share of the bar: halfway through the second of two is
                // (1 + 0.5) / 2 = 0.75.
                if (onProgress)
                    onProgress((i + p) / n);
            };
            const QString deltaFile = co_await m_parts.downloader->download(
                delta, release.channelFolderUrl, step, packages);
            const QString out = QDir(packages).filePath(target.fileName + QStringLiteral(".step")
                + QString::number(i) + QStringLiteral(".tmp"));
            // Listed before the patch runs, so a partly written file is removed too when the patch
            // fails.
            temporaries.push_back(out);
            const bool patched = co_await m_parts.launcher->patch(
                deltaFile, current, out, install.paths.updateExe);
            if (!patched)
                throw UpdateFailure(UpdateStage::patch, delta.fileName);
            current = out;
        }
        // The patched file has to prove itself as a package of the target version before it gets
        // the final name.
        const std::optional<QString> version = packageVersionOf(current);
        if (!version || !isSameVersion(*version, target.version))
            throw UpdateFailure(UpdateStage::verify,
                QStringLiteral("delta result reads as ")
                    + version.value_or(QStringLiteral("no package")));
        const std::optional<QString> digest = UpdateDownloader::digestOf(current);
        const qint64 length = QFileInfo(current).size();
        if (!digest || length <= 0)
            throw UpdateFailure(UpdateStage::verify, QStringLiteral("delta result unreadable"));
        const QString finalPath = QDir(packages).filePath(target.fileName);
        // QFile::rename() does not overwrite, so a file left from an earlier run has to go first.
        QFile::remove(finalPath);
        if (!QFile::rename(current, finalPath))
            throw UpdateFailure(UpdateStage::verify, QStringLiteral("delta result not renamed"));
        temporaries.erase(
            std::remove(temporaries.begin(), temporaries.end(), current), temporaries.end());
        result = Built { finalPath, *digest, length };
    } catch (...) {
        result.reset();
    }
    // Runs after success and failure alike. The downloaded delta files are not in this list.
    for (const QString& path : temporaries)
        removeQuietly(path);
    co_return result;
}

// The accepted feed time and the staged package belong to the channel in use so far, so both are
// dropped with the switch. This happens even if the value is the same as before.
Task<void> AppUpdateService::setBetaChannel(bool value)
{
    const auto change3 = [value](UpdateStateRecord r) {
        r.betaChannel = value;
        r.lastAcceptedGeneratedAt.reset();
        r.staged.reset();
        return r;
    };
    co_await m_parts.stateStore->update(change3);
}

// Only notes the version: a staged package stays staged, and checkAndStage() does not consult the
// note.
Task<void> AppUpdateService::dismiss(QString version)
{
    const auto change4 = [version](UpdateStateRecord r) {
        r.dismissedVersion = version;
        return r;
    };
    co_await m_parts.stateStore->update(change4);
}

Task<void> AppUpdateService::dismissWhatsNew()
{
    const auto change5 = [](UpdateStateRecord r) {
        r.whatsNew.reset();
        return r;
    };
    co_await m_parts.stateStore->update(change5);
}

// Hands the staged package to the updater. A second call while one is under way returns without
// doing anything. After a successful launch `m_applying` stays set, so this process does not start
// the updater again.
Task<void> AppUpdateService::apply(bool restart, StagedUpdate staged)
{
    if (m_applying)
        co_return;
    const std::optional<VelopackInstall> located = install();
    if (!located)
        throw UpdateFailure(UpdateStage::apply, QStringLiteral("not a Velopack install"));
    // The file may have changed or vanished since it was staged, so it is checked again right
    // before use and forgotten when it does not match.
    if (!UpdateDownloader::verifyFile(staged.path, staged.sha256, staged.size)) {
        const auto change6 = [](UpdateStateRecord r) {
            r.staged.reset();
            return r;
        };
        co_await m_parts.stateStore->update(change6);
        throw UpdateFailure(UpdateStage::apply, QStringLiteral("staged package altered"));
    }
    m_applying = true;
    // The note is stored before the updater starts, as the process may end before any later line
    // runs. reconcile() compares it with the version running then.
    const PendingApply note { m_parts.runningVersion(), staged.version, staged.notesMarkdown };
    const auto change7 = [note](UpdateStateRecord r) {
        r.pendingApply = note;
        r.staged.reset();
        return r;
    };
    co_await m_parts.stateStore->update(change7);
    // A coroutine cannot await inside a catch block, so the exception is kept here and thrown
    // again after the state has been restored.
    std::exception_ptr failure;
    try {
        co_await m_parts.launcher->apply(
            staged.path, restart, located->paths.updateExe, m_parts.processId());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Takes back what was done before the launch: the package is staged again and the note
    // removed, so a retry is possible and reconcile() does not report an attempt that never
    // started.
    m_applying = false;
    const auto change8 = [staged](UpdateStateRecord r) {
        r.staged = staged;
        r.pendingApply.reset();
        return r;
    };
    co_await m_parts.stateStore->update(change8);
    std::rethrow_exception(failure);
}

// Settles what the last run left behind: first the outcome of an apply, then whether the staged
// package is still of use. Gives no result when no apply was noted.
Task<std::optional<UpdateReconciled>> AppUpdateService::reconcile()
{
    const UpdateStateRecord record = co_await m_parts.stateStore->load();
    const auto running = tryParseVersion(m_parts.runningVersion());
    std::optional<UpdateReconciled> result;
    if (record.pendingApply) {
        const PendingApply note = *record.pendingApply;
        const auto to = tryParseVersion(note.to);
        // With a note for 1.3.0, a running 1.2.0 means the update failed, while a running 1.4.0
        // counts as applied. A version that does not parse counts as failed.
        const bool applied = running && to && !isNewer(*to, *running);
        result = UpdateReconciled {
            applied ? UpdateReconciliation::applied : UpdateReconciliation::failed, note
        };
        const auto change9 = [note, applied](UpdateStateRecord r) {
            // The note is cleared for either outcome, so it is reported once. Only an applied
            // update leaves a "what's new" entry with its notes.
            r.pendingApply.reset();
            if (applied)
                r.whatsNew = WhatsNew { note.to, note.notesMarkdown };
            return r;
        };
        co_await m_parts.stateStore->update(change9);
    }
    if (record.staged) {
        const StagedUpdate& staged = *record.staged;
        // The version is compared first, so the file is read only for a package that is still
        // newer. One that has meanwhile been installed is dropped here.
        const bool keep = running && newer(staged.version, *running)
            && UpdateDownloader::verifyFile(staged.path, staged.sha256, staged.size);
        if (!keep) {
            const auto change10 = [](UpdateStateRecord r) {
                r.staged.reset();
                return r;
            };
            co_await m_parts.stateStore->update(change10);
        }
    }
    co_return result;
}

} // namespace velmora
