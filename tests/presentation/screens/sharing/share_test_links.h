/*
 * Builds share links dated relative to a given `now` and stands in for the cloud share service
 * with an in-memory list. A test fills `listed` and hands the fake to the provider; revoking and
 * deleting then change that same list, so a later listing shows their effect. Listing, revoking,
 * deleting and log reading record the call before any configured exception is thrown, so refused
 * attempts count too. Completers hold a listing or a creation open while a test looks at the state
 * in between.
 */
#pragma once
// The owner's links of the sharing tests: links of each lifecycle, this device's records of
// them and a backend that lists, revokes, deletes and reads access logs as told.
#include "data/models/sharing/share_models.h"
#include "data/services/sharing/cloud_share_service.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::testing {

// In microseconds, the unit `addMicroseconds` takes. A day is 86,400,000,000 of them, which needs
// 64 bits.
inline constexpr int64_t second = 1'000'000;
inline constexpr int64_t minute = 60 * second;
inline constexpr int64_t hour = 60 * minute;
inline constexpr int64_t day = 24 * hour;

inline ShareInfo shareAt(
    const char* id, ShareLifecycle lifecycle, const DateTime& now, int64_t views = 0)
{
    ShareInfo share;
    share.id = QString::fromLatin1(id);
    share.shareId = QStringLiteral("pub_") + share.id;
    share.strategyId = QStringLiteral("strategy_") + share.id;
    share.createdAt = now.addMicroseconds(-2 * day);
    share.currentViews = views;
    switch (lifecycle) {
    case ShareLifecycle::active:
        break;
    case ShareLifecycle::viewLimit:
        // The limit equals the views so far: 5 views give 5 of 5, and the default gives 0 of 0.
        share.maxViews = views;
        break;
    case ShareLifecycle::paused:
        share.pausedAt = now.addMicroseconds(-hour);
        break;
    case ShareLifecycle::expired:
        share.expiresAt = now.addMicroseconds(-hour);
        break;
    case ShareLifecycle::revoked:
        share.isActive = false;
        break;
    }
    return share;
}

inline OwnedShare recordOf(const QString& shareId, QString name, bool keyed,
    QString strategyId = QStringLiteral("strategy_x"))
{
    OwnedShare::Fields fields;
    fields.id = QStringLiteral("ownedshare_") + shareId;
    fields.shareId = shareId;
    fields.strategyId = std::move(strategyId);
    fields.encryptedSsk = QStringLiteral("sealed");
    fields.sskNonce = QStringLiteral("nonce");
    fields.strategyName = std::move(name);
    // The share key and its nonce are set together or not at all.
    if (keyed) {
        fields.encryptedShareKey = QStringLiteral("bm90IGEga2V5");
        fields.shareKeyNonce = QStringLiteral("bm9uY2U=");
    }
    return OwnedShare(fields);
}

// The owner's links as a backend would answer them; each call can be made to fail.
class FakeCloudShares final : public CloudShareService {
public:
    // With `creation` set, held until the test completes it, then refused.
    Task<ShareResult> createShare(Strategy strategy, ShareOptions options,
        std::function<void(QByteArray)> onContentKey) override
    {
        if (!creation) {
            Task<ShareResult> real = CloudShareService::createShare(
                std::move(strategy), std::move(options), std::move(onContentKey));
            co_return co_await real;
        }
        Task<void> waiting = creation->task();
        co_await waiting;
        // The hold ends in an exception, so a test reaches the caller's failure path and gets no
        // link from here.
        throw std::runtime_error("refused");
    }
    Task<std::vector<ShareInfo>> listMyShares() override
    {
        // Counted before the hold and the failure, so `lists` tells how many listings began, not
        // how many were answered.
        ++lists;
        if (listHeld) {
            Task<void> waiting = listHeld->task();
            co_await waiting;
        }
        if (listFailure)
            throw std::runtime_error(*listFailure);
        co_return listed;
    }
    Task<void> revokeShare(QString id) override
    {
        // Recorded before the failure: one refused and one successful revocation of "a" leave two
        // entries.
        revoked.push_back(id);
        if (revokeFailure)
            throw std::runtime_error(*revokeFailure);
        // Matched on `id`, such as "a", not on the public `shareId` "pub_a".
        for (ShareInfo& share : listed)
            if (share.id == id)
                share.isActive = false;
        co_return;
    }
    Task<void> deleteShare(QString id) override
    {
        deleted.push_back(id);
        if (deleteFailure)
            throw std::runtime_error(*deleteFailure);
        std::erase_if(listed, [&id](const ShareInfo& share) { return share.id == id; });
        co_return;
    }
    Task<std::vector<ShareAccessEntry>> getAccessLog(QString shareId) override
    {
        logsRead.push_back(shareId);
        if (logFails)
            throw std::runtime_error("log down");
        co_return log;
    }

    std::vector<ShareInfo> listed;
    std::vector<ShareAccessEntry> log;
    std::optional<std::string> listFailure, revokeFailure, deleteFailure;
    bool logFails = false;
    int lists = 0;
    std::optional<Completer<void>> creation;
    // With `listHeld` set, the list is answered once the test completes it.
    std::optional<Completer<void>> listHeld;
    std::vector<QString> revoked, deleted, logsRead;
};

} // namespace velmora::testing
