#include "data/models/box/box_json.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/backend/rest_query.h"
#include "data/services/backend/rest_rows.h"
#include "data/services/team/team_view_service.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"

#include "team_standin_fixture.h"

#include <QTemporaryDir>

namespace velmora::testing {
namespace {

// A player recording views of a team play on the stand-in, with a queue box of its own.
class TeamViewServiceTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_engine = std::make_unique<box_store::BoxStore>();
        m_engine->init(m_dir.path());
        player = joined(TeamRole::player);
        play = QStringLiteral("strategy_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ownerSql(QStringLiteral("INSERT INTO public.team_strategies (id, team_id) VALUES "
                                "('%1', '%2')")
                     .arg(play, team.id()));
        service = std::make_unique<TeamViewService>(player.device->backend(), nullptr,
            std::make_shared<const BoxOpener>(*m_engine, m_dir.path(), nullptr));
    }
    void TearDown() override
    {
        service.reset();
        m_engine.reset();
        TeamStandinTest::TearDown();
    }

    // View ids of this test, ordered by `n` whatever the order they are made in.
    QString viewId(int n) const
    {
        return QStringLiteral("%1-0000-4000-8000-%2")
            .arg(m_serial, 8, 10, QChar(u'0'))
            .arg(n, 12, 10, QChar(u'0'));
    }
    TeamStrategyView started(int n, const char* at = "2026-03-02T10:00:00Z")
    {
        return TeamStrategyView({ .id = viewId(n),
            .teamId = team.id(),
            .teamStrategyId = play,
            .viewerId = player.userId(),
            .viewedAt = DateTime::parse(QString::fromLatin1(at)) });
    }
    TeamStrategyView finished(int n, int seconds, const char* at = "2026-03-02T10:05:00Z")
    {
        TeamStrategyView::Fields f = started(n, at).fields();
        f.viewDurationSeconds = seconds;
        f.completionStatus = ViewCompletionStatus::completed;
        f.framesViewed = 10;
        f.totalFrames = 10;
        return TeamStrategyView(std::move(f));
    }
    void failViews(const char* method, int count = 100)
    {
        fault(Json { { "kind", "status" }, { "status", 400 }, { "method", method },
            { "path_prefix", "/rest/v1/team_strategy_views" }, { "count", count } });
    }
    // The queue as "id: columns" lines, in key order.
    QStringList queued()
    {
        QStringList out;
        const std::shared_ptr<box_store::Box> box
            = BoxOpener(*m_engine, m_dir.path(), nullptr)
                  .openBox(QLatin1String(TeamViewService::boxName), QStringLiteral("map"));
        for (const auto& [key, value] : box->toMap()) {
            QStringList columns;
            const Json entry = boxValueToJson(value);
            for (const auto& [column, v] : entry.items())
                columns.push_back(QString::fromStdString(column));
            out.push_back(key.toString().right(2) + QStringLiteral(": ") + columns.join(u','));
        }
        return out;
    }
    // The view rows as the owner reads them, by id.
    Json rows()
    {
        return await(owner.teams->run(
            [this] {
                RestQuery query = owner.device->client->from(QStringLiteral("team_strategy_views"));
                query.select()
                    .eq(QStringLiteral("team_id"), toJson(team.id()))
                    .order(QStringLiteral("id"));
                return restRows(std::move(query));
            },
            QStringLiteral("test.views")));
    }
    // Targets of the view requests since the journal was emptied, as "METHOD ?query".
    QStringList sent()
    {
        QStringList out;
        for (const Json& e : journal("/rest/v1/team_strategy_views")) {
            const QString target = QString::fromStdString(e["target"].get<std::string>());
            // The first filter or option, passing over the columns asked back.
            QStringList query = target.section(u'?', 1).split(u'&');
            query.removeIf([](const QString& part) { return part.startsWith(u"select="); });
            out.push_back(
                QString::fromStdString(e["method"].get<std::string>()) + u' ' + query.value(0));
        }
        return out;
    }

    Member player;
    QString play;
    std::unique_ptr<TeamViewService> service;

private:
    static inline int s_serial = 0;
    int m_serial = ++s_serial;
    QTemporaryDir m_dir;
    std::unique_ptr<box_store::BoxStore> m_engine;
};

TEST_F(TeamViewServiceTest, AViewIsInsertedThenUpdated)
{
    EXPECT_TRUE(await(service->recordViewStart(started(1))));
    EXPECT_TRUE(await(service->recordViewFinish(finished(1, 12))));
    const Json row = rows().at(0);
    EXPECT_EQ(row["viewer_id"], player.userId().toStdString());
    EXPECT_EQ(row["view_duration_seconds"], 12);
    EXPECT_EQ(row["completion_status"], "completed");
    EXPECT_EQ(QString::fromStdString(row["viewed_at"].get<std::string>()).left(19),
        QStringLiteral("2026-03-02T10:00:00"))
        << "the finish leaves the start time";
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(TeamViewServiceTest, FailedViewsWaitInTheQueueAndGoOutInIdOrder)
{
    failViews("POST");
    EXPECT_FALSE(await(service->recordViewStart(started(7))));
    EXPECT_EQ(queued(), QStringList { u"07: id,team_id,team_strategy_id,viewer_id,viewed_at"_qs });
    failViews("PATCH");
    EXPECT_FALSE(await(service->recordViewFinish(finished(7, 30, "2026-03-02T10:30:00Z"))));
    EXPECT_EQ(queued(),
        QStringList { u"07: id,team_id,team_strategy_id,viewer_id,viewed_at,"
                      "view_duration_seconds,completion_status,frames_viewed,total_frames"_qs })
        << "the finished form replaces the start";
    EXPECT_FALSE(await(service->recordViewStart(started(3))));
    control("DELETE", "/faults");
    control("DELETE", "/journal");

    // The next start flushes first, lowest id first, then inserts its own row.
    EXPECT_TRUE(await(service->recordViewStart(started(5))));
    EXPECT_EQ(sent(),
        (QStringList { u"POST on_conflict=id"_qs, u"POST on_conflict=id"_qs, u"POST "_qs }));
    EXPECT_TRUE(queued().isEmpty());
    const Json all = rows();
    ASSERT_EQ(all.size(), 3u) << all.dump();
    EXPECT_EQ(all[0]["id"], viewId(3).toStdString());
    EXPECT_EQ(all[2]["id"], viewId(7).toStdString());
    EXPECT_EQ(all[2]["view_duration_seconds"], 30);
    EXPECT_EQ(QString::fromStdString(all[2]["viewed_at"].get<std::string>()).left(19),
        QStringLiteral("2026-03-02T10:30:00"))
        << "a view queued when it finished carries the finish time";
}

TEST_F(TeamViewServiceTest, OnlyASuccessfulFinishFlushesAndAFailedSendStays)
{
    failViews("POST");
    EXPECT_FALSE(await(service->recordViewStart(started(2))));
    EXPECT_FALSE(await(service->recordViewStart(started(4))));
    control("DELETE", "/faults");
    EXPECT_TRUE(await(service->recordViewStart(started(6)))) << "";
    // The start above flushed both; queue two more and let the finish's update fail.
    failViews("POST");
    EXPECT_FALSE(await(service->recordViewStart(started(8))));
    EXPECT_FALSE(await(service->recordViewStart(started(9))));
    control("DELETE", "/faults");
    failViews("PATCH");
    control("DELETE", "/journal");
    EXPECT_FALSE(await(service->recordViewFinish(finished(6, 5))));
    EXPECT_EQ(sent(), QStringList { u"PATCH id=eq."_qs + viewId(6) }) << "no flush after a failure";
    control("DELETE", "/faults");

    // A finish that reaches the backend flushes; the first upsert fails and only it stays.
    failViews("POST", 1);
    control("DELETE", "/journal");
    EXPECT_TRUE(await(service->recordViewFinish(finished(6, 5))));
    const QStringList left = queued();
    ASSERT_EQ(left.size(), 1) << left.join(u"; ").toStdString();
    EXPECT_TRUE(left.at(0).startsWith(QStringLiteral("06: "))) << "the lowest id went first";
    EXPECT_EQ(rows().size(), 5u) << "2, 4, 6, 8 and 9";
}

TEST_F(TeamViewServiceTest, ClarificationKeepsAnEarlierQuestionWhenNoneIsGiven)
{
    EXPECT_TRUE(await(service->recordViewStart(started(1))));
    EXPECT_TRUE(await(service->markNeedsClarification(viewId(1), QStringLiteral("Why left?"))));
    Json row = rows().at(0);
    EXPECT_EQ(row["completion_status"], "needs_clarification");
    EXPECT_EQ(row["feedback_text"], "Why left?");
    const std::string firstAsked = row["feedback_at"];
    EXPECT_TRUE(await(service->markNeedsClarification(viewId(1), std::nullopt)));
    row = rows().at(0);
    EXPECT_EQ(row["feedback_text"], "Why left?");
    EXPECT_NE(row["feedback_at"], nullptr);

    failViews("PATCH");
    EXPECT_FALSE(await(service->markNeedsClarification(viewId(1), QStringLiteral("again"))));
    EXPECT_TRUE(queued().isEmpty()) << "nothing is kept of a failed mark";
    (void)firstAsked;
}

// A start queued offline has no row yet: what comes after it rides on the queued start instead
// of reaching no row while it reports success.
TEST_F(TeamViewServiceTest, AFinishOrAQuestionForAQueuedStartIsNotLost)
{
    failViews("POST");
    EXPECT_FALSE(await(service->recordViewStart(started(3))));
    EXPECT_FALSE(await(service->recordViewStart(started(4))));
    control("DELETE", "/faults");

    EXPECT_TRUE(await(service->recordViewFinish(finished(3, 40))));
    EXPECT_TRUE(await(service->markNeedsClarification(viewId(4), QStringLiteral("Which side?"))));
    EXPECT_TRUE(queued().isEmpty());
    const Json all = rows();
    ASSERT_EQ(all.size(), 2u) << all.dump();
    EXPECT_EQ(all[0]["view_duration_seconds"], 40);
    EXPECT_EQ(all[0]["frames_viewed"], 10);
    EXPECT_EQ(all[0]["completion_status"], "completed");
    EXPECT_EQ(all[1]["completion_status"], "needs_clarification");
    EXPECT_EQ(all[1]["feedback_text"], "Which side?");

    // A finish whose row is missing with nothing to ride on waits in the queue; a question
    // with nothing to ride on fails.
    failViews("POST", 1);
    EXPECT_FALSE(await(service->recordViewFinish(finished(5, 9))));
    EXPECT_EQ(queued().size(), 1);
    EXPECT_FALSE(await(service->markNeedsClarification(viewId(6), QStringLiteral("?"))));
    EXPECT_EQ(queued().size(), 1) << "a question is never queued by itself";
}

TEST_F(TeamViewServiceTest, ClearingThePendingViewsEmptiesTheQueue)
{
    failViews("POST");
    EXPECT_FALSE(await(service->recordViewStart(started(1))));
    ASSERT_EQ(queued().size(), 1);
    service->clearPending();
    EXPECT_TRUE(queued().isEmpty());
}

} // namespace
} // namespace velmora::testing
