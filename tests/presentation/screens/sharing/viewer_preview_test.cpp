#include "../settings/settings_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/widgets/sharing/viewer_preview.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

namespace velmora::testing {
namespace {

TEST(ViewerPreviewGateRules, WhenTheGateShowsAndWhatItOffers)
{
    const struct {
        FrameFit fit;
        bool introduce, seen, gate;
    } checks[] = {
        { FrameFit::automatic, true, true, false },
        { FrameFit::holds, true, true, false },
        { FrameFit::holds, false, false, false },
        { FrameFit::automatic, true, false, true },
        { FrameFit::holds, true, false, true },
        { FrameFit::clips, true, true, true },
        { FrameFit::clips, false, true, true },
    };
    for (const auto& c : checks)
        EXPECT_EQ(frameGateNeeded(c.fit, c.introduce, c.seen), c.gate)
            << int(c.fit) << c.introduce << c.seen;

    const QString send = QStringLiteral("Share to Team");
    const auto labels = [](const std::vector<GateButton>& buttons) {
        QStringList out;
        for (const GateButton& button : buttons)
            out << (button.main ? QStringLiteral("[") + button.label + QStringLiteral("]")
                                : button.label);
        return out.join('|');
    };
    EXPECT_EQ(labels(gateButtons(true, send, true, true)),
        QStringLiteral("Continue anyway|Automatic framing|[Adjust framing]"));
    EXPECT_EQ(labels(gateButtons(true, send, false, false)), QStringLiteral("[Continue anyway]"));
    // Automatic framing only for a frame that clips.
    EXPECT_EQ(labels(gateButtons(false, send, true, true)),
        QStringLiteral("Adjust framing|[Share to Team]"));
    EXPECT_EQ(labels(gateButtons(false, send, false, false)), QStringLiteral("[Share to Team]"));
}

class ViewerPreviewTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    QDialog* gate() const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("viewer_preview_dialog"))
                return static_cast<QDialog*>(top);
        return host->findChild<QDialog*>(QStringLiteral("viewer_preview_dialog"));
    }
    Task<std::optional<FrameGate>> check(bool introduce = true)
    {
        Task<std::optional<FrameGate>> checking = checkFrameBeforeSending(topPage(), container(),
            true, PreviewDestination::link, QStringLiteral("Create Link"),
            test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}), introduce);
        settle();
        return checking;
    }
};

TEST_F(ViewerPreviewTest, TheFirstSendIntroducesThePreviewOnceForEachUser)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    EXPECT_EQ(ViewerPreviewIntroSeen::keyFor(std::nullopt),
        QStringLiteral("viewer_preview_intro_seen_guest"));
    EXPECT_EQ(ViewerPreviewIntroSeen::keyFor(QStringLiteral("u1")),
        QStringLiteral("viewer_preview_intro_seen_u1"));

    // Without the introduction asked for, a play without a frame passes at once.
    Task<std::optional<FrameGate>> quiet = check(false);
    ASSERT_TRUE(quiet.isReady());
    EXPECT_EQ(quiet.result(), std::optional(FrameGate::proceed));

    Task<std::optional<FrameGate>> first = check();
    ASSERT_TRUE(gate());
    EXPECT_TRUE(shownTexts(gate()).contains(QStringLiteral("What they'll see")));
    EXPECT_FALSE(shown(gate(), QStringLiteral("Automatic framing"))) << "no frame to drop";
    ASSERT_TRUE(shown(gate(), QStringLiteral("Create Link")));
    click(shown(gate(), QStringLiteral("Create Link")));
    settle();
    ASSERT_TRUE(first.isReady());
    EXPECT_EQ(first.result(), std::optional(FrameGate::proceed));
    const auto storage = valueOf(storageRepositoryProvider);
    EXPECT_EQ(await(storage->metadata().getValue<bool>(
                  QStringLiteral("viewer_preview_intro_seen_guest"))),
        std::optional(true));

    Task<std::optional<FrameGate>> again = check();
    ASSERT_TRUE(again.isReady()) << "seen: no gate";
    EXPECT_EQ(again.result(), std::optional(FrameGate::proceed));

    // Another account has its own flag; dismissing the gate sends nothing but marks it seen.
    publishAuth(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")));
    Task<std::optional<FrameGate>> dismissed = check();
    ASSERT_TRUE(gate());
    gate()->reject();
    settle();
    ASSERT_TRUE(dismissed.isReady());
    EXPECT_EQ(dismissed.result(), std::nullopt);
    EXPECT_EQ(await(storage->metadata().getValue<bool>(
                  QStringLiteral("viewer_preview_intro_seen_user-1"))),
        std::optional(true));
}

} // namespace
} // namespace velmora::testing
