#include "presentation/widgets/community/quick_publish_sheet.h"

#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/publish_to_community_dialog.h"
#include "presentation/widgets/foundation/app_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

QuickPublishSheet::QuickPublishSheet(const std::optional<QString>& event, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QuickPublishSheet"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(6);
    column->addWidget(
        CommunityParts::plainLabel(CommunityParts::text("community.publish.quickReactionTitle"),
            theme.scheme.onSurface, 20, 700, this));
    const auto field = [&](const char* label, const char* hint, int limit) {
        column->addWidget(CommunityParts::plainLabel(
            CommunityParts::text(label), theme.scheme.onSurfaceVariant, 13, 600, this));
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(CommunityParts::text(hint));
        edit->setAccessibleName(CommunityParts::text(label));
        edit->setMinimumHeight(36);
        if (limit > 0)
            edit->setMaxLength(limit);
        column->addWidget(edit);
        return edit;
    };
    m_title = field("community.publish.titleLabel", "community.publish.titleHint", kLimit);
    column->addWidget(CommunityParts::lengthCounter(m_title, kLimit, this));
    m_context = field("community.publish.contextOptional", "community.publish.contextHint", kLimit);
    m_event = field("community.publish.eventTagOptional", "community.publish.eventTagHint", 0);
    m_event->addAction(
        CommunityParts::glyphIcon(CommunityParts::Icons::tag, theme.scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    if (event)
        m_event->setText(*event);
    column->addSpacing(8);
    m_publish = new QPushButton(CommunityParts::text("community.publish.publish"), this);
    m_publish->setMinimumHeight(44);
    m_publish->setEnabled(false);
    m_publish->setCursor(Qt::PointingHandCursor);
    QObject::connect(m_title, &QLineEdit::textChanged, this,
        [this](const QString& now) { m_publish->setEnabled(!now.trimmed().isEmpty()); });
    QObject::connect(m_publish, &QPushButton::clicked, this, [this] {
        if (m_onPublish && m_publish->isEnabled())
            m_onPublish(options());
    });
    column->addWidget(m_publish);
    m_title->setFocus(Qt::OtherFocusReason);
}

PublishOptions QuickPublishSheet::options() const
{
    PublishOptions out;
    out.title = m_title->text().trimmed();
    out.tacticalContext = m_context->text().trimmed();
    const QString event = m_event->text().trimmed();
    if (!event.isEmpty())
        out.eventTag = event;
    out.isQuickReaction = true;
    return out;
}

Task<std::optional<PublishOptions>> QuickPublishSheet::show(
    QWidget* context, const std::optional<QString>& event)
{
    auto* sheet = new QuickPublishSheet(event);
    sheet->onPublish(
        [sheet](PublishOptions options) { popModalOf(sheet, std::any(std::move(options))); });
    const std::any result = co_await showAppSheet(context, sheet);
    if (const auto* options = std::any_cast<PublishOptions>(&result))
        co_return *options;
    co_return std::nullopt;
}

namespace {

class WindowCommunitySheets final : public CommunitySheets {
public:
    explicit WindowCommunitySheets(std::function<QWidget*()> window)
        : m_window(std::move(window))
    {
    }
    Task<std::optional<PublishOptions>> showPublishDialog(const Strategy& strategy) override
    {
        return PublishToCommunityDialog::show(m_window(), strategy);
    }
    Task<std::optional<PublishOptions>> showQuickPublishSheet(
        const std::optional<QString>& event) override
    {
        return QuickPublishSheet::show(m_window(), event);
    }

private:
    std::function<QWidget*()> m_window;
};

} // namespace

std::shared_ptr<CommunitySheets> makeCommunitySheets(std::function<QWidget*()> window)
{
    return std::make_shared<WindowCommunitySheets>(std::move(window));
}

} // namespace velmora
