#include "presentation/providers/team/access/team_strategy_open_flow.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Ids come from other members' rows: whatever they hold stays inside its own segment or value.
TEST(TeamStrategyOpenFlow, TheEditorLocationEncodesEverySegmentAndValue)
{
    const TeamStrategy record(
        { .id = QStringLiteral("row/1&x=2"), .teamId = QStringLiteral("t #1") });
    const struct {
        std::optional<QString> preset;
        const char* location;
    } cases[] = {
        { std::nullopt,
            "/strategy-editor/teamcopy_a%2F..%3Fb?teamStrategyId=row%2F1%26x%3D2&teamId=t%20%231"
            "&return=%2Fteam%2Fstrategies" },
        { QStringLiteral("Wide view"),
            "/strategy-editor/teamcopy_a%2F..%3Fb?teamStrategyId=row%2F1%26x%3D2&teamId=t%20%231"
            "&presetId=Wide%20view&return=%2Fteam%2Fstrategies" },
    };
    for (const auto& c : cases) {
        const QString location
            = TeamStrategyOpenFlow::editorLocation(QStringLiteral("teamcopy_a/..?b"), record,
                QStringLiteral("/team/strategies"), c.preset);
        EXPECT_EQ(location, QLatin1String(c.location));
        const QUrlQuery query(QUrl(location).query());
        EXPECT_EQ(query.queryItemValue(QStringLiteral("teamStrategyId"), QUrl::FullyDecoded),
            QStringLiteral("row/1&x=2"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("teamId"), QUrl::FullyDecoded),
            QStringLiteral("t #1"));
    }
}

} // namespace
} // namespace velmora
