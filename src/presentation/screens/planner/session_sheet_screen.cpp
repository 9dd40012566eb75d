/*
 * Shows a plan's title, date line and total minutes beside a button that exports its session
 * sheet. The constructor lays out an empty summary and starts load(), which fills it in once the
 * reader answers. print() makes a reader of its own, so it does not wait for load(), and the plan
 * id is all the two share.
 */
#include "presentation/screens/planner/session_sheet_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/services/planner/session_sheet_action.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include "domain/planning/plan_labels.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr char32_t kPrintGlyph = 0xE8AD;

} // namespace

SessionSheetScreen::SessionSheetScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString planId, QWidget* parent)
    : SettingsSubpage(container, router, QStringLiteral("SessionSheetScreen"),
        planText(u"planner.sheet.tooltip"), parent)
    , m_planId(std::move(planId))
{
    const AppTheme& theme = currentTheme();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(24, 24, 24, 24);
    m_summary = new QLabel(body);
    // The title is the user's own text and must not be taken for markup.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setFont(theme.texts.bodyLarge.font());
    row->addWidget(m_summary, 1, Qt::AlignTop);
    auto* button = new GlyphButton(kPrintGlyph, 24, 8, planText(u"planner.sheet.tooltip"), body);
    button->setObjectName(QStringLiteral("session_sheet_button"));
    button->setAccessibleName(planText(u"planner.sheet.tooltip"));
    connect(button, &QAbstractButton::clicked, this, [this] { (void)print(); });
    row->addWidget(button, 0, Qt::AlignTop);
    // load() starts after this, because it writes to m_summary and the label has to exist by then.
    setBody(body);
    (void)load();
}

// A reader that throws and one that finds no plan both leave `sheet` empty, and so end in the same
// message.
Task<void> SessionSheetScreen::load()
{
    // Taken before the wait and tested after it: the page may have closed meanwhile, and m_summary
    // is touched only if it is still shown.
    const auto shown = stillShown();
    std::optional<SessionSheet> sheet;
    try {
        const SessionSheetReader read = personalSheetReader(container(), m_planId);
        sheet = co_await read();
    } catch (...) {
        sheet.reset();
    }
    if (!shown)
        co_return;
    if (!sheet) {
        m_summary->setText(planText(u"training.planNotFound"));
        co_return;
    }
    QStringList lines { sheet->title, sheet->dateLine };
    lines << editorText("training.nMin", { { "n", QString::number(sheet->totalMinutes()) } });
    m_summary->setText(lines.join(QLatin1Char('\n')));
}

Task<void> SessionSheetScreen::print()
{
    // The summary on the page is not reused; each press passes a fresh reader to the export.
    state::ProviderContainer& held = container();
    (void)co_await exportSessionSheet(
        this, held, playbookLoader(held), personalSheetReader(held, m_planId));
}

void SessionSheetScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("planner-sheet"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
            QWidget* parent) -> QWidget* {
            return new SessionSheetScreen(router.container(), router,
                arguments.value(QStringLiteral("planId")).toString(), parent);
        });
}

} // namespace velmora
