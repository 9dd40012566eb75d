/*
 * Gives analytics tests a whole service to run against: encrypted boxes in a temporary folder, a
 * virtual clock, secure storage in memory and an uploader that answers from a script. The fixture
 * builds the service on first use and hands it callbacks that read the fixture's own fields, so a
 * test changes the network or the account by setting a field. restart() drops the service and the
 * engine but keeps the files, secure storage, uploader and clock, which is how tests act out a
 * second launch. Settle pending work before reading results, as stored() does for the outbox.
 */
#pragma once

#include "data/services/analytics/analytics_service.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/ids.h"
#include "core/json.h"
#include "data/services/startup_test_support.h"
#include "domain/analytics/analytics_events.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "support/qstring_print.h"

namespace velmora::testing {

using namespace std::chrono_literals;

// Answers uploads from a script (accepted when the script is empty) and keeps every batch.
class ScriptedUploader final : public analytics::EventUploader {
public:
    // Answers are used up from the front, one for each upload. When they run out, uploads are
    // accepted again.
    std::deque<analytics::UploadResult> script;
    std::vector<std::vector<analytics::AnalyticsEnvelope>> batches;
    // While set, uploads wait for release().
    bool hold = false;

    Task<analytics::UploadResult> upload(std::vector<analytics::AnalyticsEnvelope> rows) override
    {
        batches.push_back(rows);
        analytics::UploadResult result = analytics::UploadResult::accepted();
        if (!script.empty()) {
            // The answer is fixed when the upload starts, even if hold delays it, so changing the
            // script later does not affect uploads already waiting.
            result = script.front();
            script.pop_front();
        }
        if (!hold)
            return Task<analytics::UploadResult>::ready(result);
        m_waiting.emplace_back();
        m_waiting.back().second = result;
        return m_waiting.back().first.task();
    }
    void release()
    {
        // The list is emptied before any completer runs, so an upload started in response goes
        // into a fresh list and not into the one being walked. hold stays as it was, so such an
        // upload waits for the next release().
        auto waiting = std::exchange(m_waiting, {});
        for (auto& [completer, result] : waiting)
            completer.complete(result);
    }
    size_t rowsSent() const
    {
        size_t n = 0;
        for (const auto& batch : batches)
            n += batch.size();
        return n;
    }

private:
    std::vector<std::pair<Completer<analytics::UploadResult>, analytics::UploadResult>> m_waiting;
};

// A real encrypted engine in a temporary folder, a virtual clock whose wall time starts at a
// fixed UTC instant, secure storage in memory and a scripted uploader.
class AnalyticsTest : public ::testing::Test {
protected:
    static constexpr int64_t kStartUtc = 1'772'360'000'000'000; // 2026-03-01T10:13:20Z

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(folder());
        startEngine();
    }
    void TearDown() override
    {
        // The service works on boxes of the engine, so it goes first. Its leftover microtasks then
        // run while the engine still exists.
        m_service.reset();
        drainMicrotasks();
        m_engine.reset();
    }

    QString folder() const { return m_dir.path() + QStringLiteral("/safe"); }
    BoxOpener opener() { return BoxOpener(*m_engine, folder(), m_cipher); }
    box_store::BoxStore& engine() { return *m_engine; }
    DateTime wallNow() const
    {
        // The scheduler counts microseconds from zero, so adding them to the fixed start gives the
        // wall time. The flag marks it as UTC.
        return { kStartUtc + static_cast<int64_t>(scheduler.now().count()), true };
    }
    void startEngine()
    {
        m_engine = std::make_unique<box_store::BoxStore>();
        m_engine->init(m_dir.path());
        // Adapters belong to one engine object, so each new engine needs them registered again.
        m_engine->registerAdapterOnce(std::make_shared<box_store::ColorAdapter>());
    }
    // A new process on the same files: the service goes, the engine restarts.
    void restart()
    {
        // Same order as in TearDown(). The next call of service() builds a new one, so references
        // taken from service() before this are no longer valid.
        m_service.reset();
        drainMicrotasks();
        m_engine.reset();
        startEngine();
    }

    analytics::AnalyticsServiceOptions options()
    {
        analytics::AnalyticsServiceOptions o;
        // Builds an opener at each call, so it refers to the engine that exists at that moment.
        o.opener = [this] { return opener(); };
        o.secureStorage = secure;
        o.uploader = uploader;
        o.environment.hasRealAccount = [this] { return realAccount; };
        o.environment.backendConfigured = [this] { return backend; };
        o.environment.networkUsable = [this] { return network; };
        o.environment.roleName = [this] { return role; };
        o.clock = [this] { return wallNow(); };
        // A bound of 0 or 1 leaves only 0 and is caught before the modulo, which must not divide
        // by zero. Otherwise the seed wraps: seed 15'000 with bound 15'000 gives 0.
        o.random = [this](int64_t bound) { return bound <= 1 ? 0 : (jitterSeed % bound); };
        return o;
    }
    analytics::AnalyticsService& service()
    {
        if (!m_service)
            m_service = std::make_unique<analytics::AnalyticsService>(options());
        return *m_service;
    }
    // Consent granted and started, settled.
    analytics::AnalyticsService& started(
        ConsentState consent = ConsentState::granted, SessionEntry entry = SessionEntry::cold)
    {
        // Consent is settled before the start, so the start's own events already go where that
        // consent sends them: outbox, buffer or nowhere.
        settleMicrotasks(service().setConsent(consent));
        settleMicrotasks(service().start(entry));
        return service();
    }
    void settleAll()
    {
        drainMicrotasks();
        scheduler.advance(0ms);
    }
    // Writes what is pending and returns the stored rows by enq.
    std::vector<analytics::AnalyticsEnvelope> stored()
    {
        // Without the commit, rows still waiting to be written would be missing from the result.
        settleMicrotasks(service().outbox().commit());
        return service().outbox().storedByEnq();
    }
    std::vector<QString> storedNames()
    {
        std::vector<QString> names;
        for (const auto& row : stored())
            names.push_back(row.event.name);
        return names;
    }
    // The rows of the box itself, as read back by a fresh store.
    std::vector<analytics::AnalyticsEnvelope> onDisk()
    {
        analytics::BoxOutboxStore store([this] { return opener(); });
        // Closes the box if the service left it open, so that the new store has to read the file
        // and not the open box's memory. Unlike stored(), nothing here sorts the rows by enq.
        if (engine().isBoxOpen(analytics::BoxOutboxStore::boxName))
            engine().box(analytics::BoxOutboxStore::boxName)->close();
        store.open();
        std::vector<analytics::AnalyticsEnvelope> rows;
        for (const auto& [id, row] : store.all())
            rows.push_back(row);
        return rows;
    }

    VirtualScheduler scheduler;
    // Installs the virtual scheduler as the current one for the life of the fixture. It refers to
    // scheduler and so must be declared after it.
    ScopedCurrentScheduler installed { scheduler };
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<ScriptedUploader> uploader = std::make_shared<ScriptedUploader>();
    bool realAccount = true;
    bool backend = true;
    bool network = true;
    QString role = QStringLiteral("coach");
    int64_t jitterSeed = 0;

private:
    QTemporaryDir m_dir;
    // One key for the whole test: an engine started by restart() must be able to read the boxes
    // the earlier one wrote.
    std::shared_ptr<box_store::BoxCipher> m_cipher
        = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, 'k'));
    std::unique_ptr<box_store::BoxStore> m_engine;
    std::unique_ptr<analytics::AnalyticsService> m_service;
};

// Envelope of a catalogued event with the given enq and lane.
inline analytics::AnalyticsEnvelope envelopeOf(
    int64_t enq, analytics::OutboxLane lane = analytics::OutboxLane::ring, bool preAccount = false)
{
    analytics::AnalyticsEnvelope e;
    // A fresh id each time, so several envelopes in one store or batch never collide.
    e.id = randomUuidV4();
    e.event = analytics::ScreenView(QStringLiteral("home"));
    // A whole minute, as in rows the service records: 20 seconds before the fixture's start time.
    e.clientTs = DateTime { 1'772'359'980'000'000, true };
    e.sessionId = QStringLiteral("s-1");
    e.seq = enq;
    e.context = { QStringLiteral("1.0.0+1"), QStringLiteral("linux"), QStringLiteral("coach"),
        QStringLiteral("d-1"), preAccount };
    e.enq = enq;
    e.lane = lane;
    return e;
}

} // namespace velmora::testing
