// The role cards in the smallest window the app allows: at rest and all through their swing
// they stand whole inside the window, their shadows included.
#include "app/app_walk.h"

#include <QElapsedTimer>

namespace velmora::testing {
namespace {

using RoleSelectionWalk = AppWalk;

TEST_F(RoleSelectionWalk, TheCardsStayWholeMidSwingAtTheSmallestWindow)
{
    ASSERT_TRUE(click(QStringLiteral("Soccer")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 10));
    // Asked for less, the window keeps its smallest size.
    ASSERT_TRUE(expectOk(QStringLiteral("resize 1 1")));
    app().settle(0.5);
    const QString coachFront = QStringLiteral("Coach. Draw, animate and share your plays");
    const QString playerFront = QStringLiteral("Player. Receive and study your coach's plays");
    ASSERT_TRUE(expectOk(QStringLiteral("whole ") + coachFront));
    ASSERT_TRUE(expectOk(QStringLiteral("whole Player")));
    // The cards keep their names, front and back, until the swing ends.
    const struct {
        const char* key;
        QStringList cards;
    } turns[] = {
        { "Right", { coachFront, QStringLiteral("Player") } },
        { "Left", { playerFront, QStringLiteral("Coach") } },
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.key);
        ASSERT_TRUE(key(QString::fromLatin1(turn.key)));
        // The swing takes 0.7 s: both cards are looked at again and again while it runs.
        int looked = 0;
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 600) {
            for (const QString& card : turn.cards) {
                const QString answer = send(QStringLiteral("whole ") + card);
                if (answer.startsWith(QStringLiteral("fail no shown control")))
                    continue; // the swing has ended: the cards are named the other way round
                EXPECT_EQ(answer.toStdString(), "ok") << card.toStdString();
                ++looked;
            }
        }
        EXPECT_GT(looked, 4);
        shot(QStringLiteral("role-cards-smallest-window-") + QString::fromLatin1(turn.key));
        app().settle(1);
    }
}

} // namespace
} // namespace velmora::testing
