/*
 * Checks the text that explains position codes and the guest test used by the editor body. The
 * legend cases call positionLegendText directly with a sport and a list of codes. The guest cases
 * go through a provider container: a fixed sign-in status replaces the auth provider,
 * installEditorBodyPorts fills the ports, and isGuest is then called on them. Building the
 * container anew for each status keeps the cases apart.
 */
#include "presentation/screens/editor/editor_body_ports.h"
#include "presentation/screens/editor/strategy_editor_state.h"

#include "data/providers/auth_provider.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(EditorBodyPorts, TheLegendNamesEachMatchedCodeOnce)
{
    // The registry is shared by the whole process, so it is filled just when still empty; without
    // activities the rugby codes would have no names.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    struct Case {
        const char* name;
        const char* activity;
        std::vector<QString> codes;
        const char* legend;
    };
    const Case cases[] = {
        { "two codes in match order", "rugby", { "9", "1" }, "9 · Scrum-half, 1 · Loosehead Prop" },
        { "a repeated code once", "rugby", { "1", "1" }, "1 · Loosehead Prop" },
        { "codes the sport does not name", "rugby", { "99", "1" }, "1 · Loosehead Prop" },
        { "nothing named", "rugby", { "99" }, "" },
        { "an unknown sport", "quidditch", { "1" }, "" },
        { "no activity id", "", { "1" }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(positionLegendText(QString::fromLatin1(c.activity), c.codes),
            QString::fromUtf8(c.legend));
    }
}

TEST(EditorBodyPorts, OnlyAnAnonymousSignInIsAGuest)
{
    for (const auto& [status, guest] :
        { std::pair { AuthStatus::anonymous, true }, { AuthStatus::authenticated, false },
            { AuthStatus::unverified, false }, { AuthStatus::unauthenticated, false } }) {
        SCOPED_TRACE(int(status));
        // The status is captured by an initialiser and passed to the constructor, because a local
        // class cannot use the automatic variables around it.
        state::ProviderContainer container({ authProvider.overrideWith([status = status] {
            class Fixed final : public Auth {
            public:
                explicit Fixed(AuthStatus status)
                    : m_status(status)
                {
                }
                Task<AuthState> build() override
                {
                    AuthState state;
                    state.status = m_status;
                    return Task<AuthState>::ready(state);
                }
                AuthStatus m_status;
            };
            return std::make_shared<Fixed>(status);
        }) });
        installEditorBodyPorts(container);
        const auto ports = container.read(editorBodyPortsProvider);
        ASSERT_TRUE(ports && ports->isGuest && ports->positionLegendLabel);
        (void)container.read(authProvider);
        // Runs the queued work that follows the auth read, so that isGuest is asked about the
        // fixed status.
        drainMicrotasks();
        EXPECT_EQ(ports->isGuest(), guest);
    }
}

} // namespace
} // namespace velmora
