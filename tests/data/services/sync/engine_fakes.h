/*
 * Lets a test drive the sync engine without real sync work. One FakeHandlers object holds the
 * shared log and the scripted outcomes, and the three handler classes keep a reference to it, so
 * calls from different handlers land in a single sequence. Queue operations go through
 * FakeHandlers::operation, while the startup phases write a fixed word and return the result the
 * test has set. fakeHandlers bundles the three into the factory from which an engine context gets
 * its handlers.
 */
#pragma once

// Stand-ins for the sync engine's three handlers: they log what the engine asks of them, in
// order, and fail or wait where a test says so.

#include "data/services/sync/sync_engine_service.h"
#include "data/services/sync/sync_handlers.h"
#include "data/services/sync/sync_share_handler.h"
#include "data/services/sync/sync_template_handler.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::sync_fakes {

// Gives the log its line format, entity type, operation type and entity id joined by colons; tests
// compare against this text.
inline QString describe(const SyncOperation& op)
{
    return enumName(op.entityType) + u':' + enumName(op.type) + u':' + op.entityId;
}

// The handlers as a log of what the engine asked of them, in order. An operation of an entity
// in `failing` fails with that entity's error; a gate holds a phase until it is opened.
struct FakeHandlers {
    std::vector<QString> log;
    // Keyed by entity id alone, and an entry is not used up: each operation on that entity fails
    // until the test removes it.
    std::map<QString, std::exception_ptr> failing;
    std::optional<Completer<void>> templateGate;
    std::function<void()> duringSend;
    SyncResult strategyResult = SyncResult::succeeded();
    SyncStatus passStatus = SyncStatus::syncing();
    SyncResult templateResult = SyncResult::succeeded();
    std::exception_ptr ownedSharesFailure;

    Task<void> operation(const SyncOperation& op)
    {
        log.push_back(describe(op));
        if (duringSend)
            std::exchange(duringSend, {})();
        co_await Task<void>::ready();
        if (const auto it = failing.find(op.entityId); it != failing.end())
            std::rethrow_exception(it->second);
    }
};

class StrategyHandler final : public SyncStrategyHandler {
public:
    StrategyHandler(SyncEngineContext& context, FakeHandlers& h)
        : SyncStrategyHandler(context)
        , m_h(h)
    {
    }
    Task<void> processStrategySyncOperation(SyncOperation op) override { return m_h.operation(op); }
    Task<void> processStrategyGroupSyncOperation(SyncOperation op) override
    {
        return m_h.operation(op);
    }
    // Leaves no trace in the log, and neither do uploadStrategy and downloadStrategy.
    Task<int64_t> syncStrategyGroups() override { co_return 0; }
    Task<void> repairOrphanedGroups() override
    {
        m_h.log.push_back(QStringLiteral("repair"));
        co_return;
    }
    Task<SyncResult> performStartupSync(SyncStatusPublisher publish) override
    {
        // Asks the base class for the bypass, so the log shows whether this pass ran with it.
        m_h.log.push_back(
            takeQuarantineBypass() ? QStringLiteral("plays(bypass)") : QStringLiteral("plays"));
        // The status goes out before the result is returned, so a test can pair any published
        // status with any outcome.
        publish(m_h.passStatus);
        co_return m_h.strategyResult;
    }
    Task<void> uploadStrategy(Strategy) override { co_return; }
    Task<std::optional<Strategy>> downloadStrategy(QString, bool) override
    {
        co_return std::nullopt;
    }

private:
    FakeHandlers& m_h;
};

class TemplateHandler final : public SyncTemplateHandler {
public:
    TemplateHandler(SyncEngineContext& context, FakeHandlers& h)
        : SyncTemplateHandler(context)
        , m_h(h)
    {
    }
    Task<void> processTemplateSyncOperation(SyncOperation op) override { return m_h.operation(op); }
    Task<void> processTemplateGroupSyncOperation(SyncOperation op) override
    {
        return m_h.operation(op);
    }
    Task<SyncResult> performTemplateStartupSync() override
    {
        // Logged before the gate, so a test can see that the phase has begun while it is still
        // held. Without a gate the phase finishes straight away.
        m_h.log.push_back(QStringLiteral("templates"));
        if (m_h.templateGate)
            co_await m_h.templateGate->task();
        co_return m_h.templateResult;
    }

private:
    FakeHandlers& m_h;
};

class ShareHandler final : public SyncShareHandler {
public:
    ShareHandler(SyncEngineContext& context, FakeHandlers& h)
        : SyncShareHandler(context)
        , m_h(h)
    {
    }
    Task<void> processReceivedShareSyncOperation(SyncOperation op) override
    {
        return m_h.operation(op);
    }
    Task<void> syncReceivedShares() override
    {
        m_h.log.push_back(QStringLiteral("receivedShares"));
        co_return;
    }
    Task<void> syncOwnedShares() override
    {
        m_h.log.push_back(QStringLiteral("ownedShares"));
        // Thrown after the log entry, so a failed attempt is still visible in the sequence.
        if (m_h.ownedSharesFailure)
            std::rethrow_exception(m_h.ownedSharesFailure);
        co_return;
    }

private:
    FakeHandlers& m_h;
};

// The returned function and the handlers it makes hold h by reference, so h has to outlive both
// them and the engine. Each call makes three new handlers for the given context, all writing to
// that same h.
inline std::function<SyncEngineService::Handlers(SyncEngineContext&)> fakeHandlers(FakeHandlers& h)
{
    return [&h](SyncEngineContext& context) {
        return SyncEngineService::Handlers { std::make_shared<StrategyHandler>(context, h),
            std::make_shared<TemplateHandler>(context, h),
            std::make_shared<ShareHandler>(context, h) };
    };
}

} // namespace velmora::sync_fakes
