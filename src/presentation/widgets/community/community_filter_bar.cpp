/*
 * Lays out a row of filter controls with a search field beneath it and keeps them in step with the
 * community providers. User input goes out through a control's callback to a provider's notifier;
 * the values come back through rebuild(), which writes them into the controls. Whether the search
 * is open is the exception: toggleSearch() flips that flag itself and then asks for the rebuild.
 * The constructor creates the controls first, then watches the providers and rebuilds, because
 * rebuild() uses the control pointers without checking them.
 */
#include "presentation/widgets/community/community_filter_bar.h"

#include "data/providers/auth_provider.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/app_search_field.h"

#include "core/state/provider_container.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

// An empty value stands for all content types. The label is a text key, not the text to show.
struct TypeChoice {
    std::optional<ContentType> value;
    const char* label;
    char32_t icon;
};

constexpr TypeChoice typeChoices[] = {
    { std::nullopt, "community.filter.allTypes", Icons::dashboard },
    { ContentType::strategy, "community.filter.strategies", Icons::sportsSoccer },
    { ContentType::exercise, "community.filter.exercises", Icons::fitness },
};

} // namespace

CommunityFilterBar::CommunityFilterBar(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("CommunityFilterBar"));
    const AppTheme& theme = currentTheme();
    const QColor ink = theme.scheme.onSurfaceVariant;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_searchToggle = CommunityParts::iconButton(
        Icons::search, CommunityParts::text("community.filter.searchHint"), ink, 22, this);
    QObject::connect(m_searchToggle, &QToolButton::clicked, this, [this] { toggleSearch(); });
    row->addWidget(m_searchToggle);

    // The keys become texts here, once for the bar's lifetime; rebuild() later changes which
    // choice is selected, not the choices.
    std::vector<FilterChoice<ContentType>> choices;
    for (const TypeChoice& choice : typeChoices)
        choices.push_back({ choice.value, CommunityParts::text(choice.label),
            glyphFilterIcon(choice.icon), std::nullopt });
    m_typePill = new FilterPill<ContentType>(
        std::move(choices), container.read(communityContentTypeFilterProvider),
        [this](const std::optional<ContentType>& value) {
            // Written with this-> because the constructor's parameter of the same name hides the
            // member function, and the lambda does not capture that parameter.
            this->container().notifier(communityContentTypeFilterProvider)->setFilter(value);
        },
        false, this);
    m_typePill->setObjectName(QStringLiteral("contentTypePill"));
    row->addWidget(m_typePill);
    m_activities = new ActivityMultiSelectDropdown(
        container.read(communityActivityFilterProvider).elements(),
        [this](const std::vector<QString>& chosen) {
            // The dropdown reports a list while the filter holds a set, so a repeated id counts
            // once: a, b, a becomes a, b. The set replaces the earlier filter whole, and an empty
            // list leaves an empty filter.
            OrderedSet<QString> set;
            for (const QString& id : chosen)
                set.insert(id);
            this->container().notifier(communityActivityFilterProvider)->setFilter(std::move(set));
        },
        this);
    m_activities->setObjectName(QStringLiteral("activityPill"));
    row->addWidget(m_activities);
    row->addStretch(1);

    // The icon and text given here are placeholders for the current sort mode; the rebuild at the
    // end of the constructor sets the real ones.
    m_sortButton = CommunityParts::iconButton(
        Icons::schedule, CommunityParts::text("community.filter.sortRecent"), ink, 22, this);
    QObject::connect(m_sortButton, &QToolButton::clicked, this,
        [this] { this->container().notifier(communitySortModeProvider)->toggle(); });
    row->addWidget(m_sortButton);
    auto* refresh = CommunityParts::iconButton(
        Icons::refresh, CommunityParts::text("general.refresh"), ink, 22, this);
    QObject::connect(refresh, &QToolButton::clicked, this, [this] {
        runDetached(this->container().notifier(communityFeedProvider)->revalidate(true));
    });
    row->addWidget(refresh);
    m_myPosts = CommunityParts::iconButton(
        Icons::person, CommunityParts::text("community.filter.myPosts"), ink, 22, this);
    QObject::connect(m_myPosts, &QToolButton::clicked, this, [this] {
        // Read at the click and not captured at construction, so the button follows a change of
        // user.
        const std::optional<QString> self = this->container().read(currentUserIdProvider);
        // Without a user id or a router the click does nothing. Percent-encoding keeps the id
        // within one path segment: a/b goes out as a%2Fb.
        if (self && m_router)
            (void)m_router->push(QStringLiteral("/community/profile/")
                + QString::fromLatin1(QUrl::toPercentEncoding(*self)));
    });
    row->addWidget(m_myPosts);
    column->addLayout(row);

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("communitySearchField"));
    // The shared search field: its clear button and Escape empty the text, and on an empty
    // field they close the search.
    m_search = new AppSearchField({ .hint = CommunityParts::text("community.filter.searchHint"),
                                      .onChanged =
                                          [this](const QString& typed) {
                                              // toggleSearch() lowers this flag before it empties
                                              // the field, so the change caused by closing is not
                                              // sent on as a search.
                                              if (m_searchOpen)
                                                  this->container()
                                                      .notifier(communitySearchTextProvider)
                                                      ->setSearchText(typed);
                                          },
                                      .field = m_field,
                                      .onDismiss = [this] { toggleSearch(); } },
        this);
    m_search->hide();
    column->addWidget(m_search);

    // These are the four providers rebuild() reads. The search text is not among them, since the
    // field itself holds what was typed.
    watch(communityContentTypeFilterProvider);
    watch(communityActivityFilterProvider);
    watch(communitySortModeProvider);
    watch(currentUserIdProvider);
    rebuildNow();
}

// Serves both the toggle button and the field's own dismissal. The flag must flip before anything
// touches the field, because the field's change callback looks at it.
void CommunityFilterBar::toggleSearch()
{
    m_searchOpen = !m_searchOpen;
    if (m_searchOpen) {
        m_search->show();
        m_field->setFocus(Qt::OtherFocusReason);
    } else {
        // Closed: the text goes unreported (the search is cleared below) and the field forgets
        // it, so the same text typed after reopening searches again.
        if (!m_field->text().isEmpty())
            m_search->clear();
        m_search->hide();
        // Cleared directly and even when the field was already empty, because the callback is
        // silent by now.
        container().notifier(communitySearchTextProvider)->clear();
    }
    // The flag lives in the widget and not in a provider, so no watch reports its change; without
    // this call the toggle would keep its old icon.
    rebuildNow();
}

void CommunityFilterBar::rebuild()
{
    // The icon is a single code point without a terminating zero, hence the explicit length of 1.
    m_searchToggle->setText(
        QString::fromUcs4(m_searchOpen ? &Icons::searchOff : &Icons::search, 1));

    const std::optional<ContentType> type = container().read(communityContentTypeFilterProvider);
    m_typePill->setValue(type, type.has_value());

    m_activities->setSelected(container().read(communityActivityFilterProvider).elements());

    // The button shows the mode in force, not the one a click would bring. A mode other than
    // trending is shown as recent.
    const bool trending
        = container().read(communitySortModeProvider) == CommunityFeedSort::trending;
    m_sortButton->setText(QString::fromUcs4(trending ? &Icons::trendingUp : &Icons::schedule, 1));
    const QString sortName = CommunityParts::text(
        trending ? "community.filter.sortTrending" : "community.filter.sortRecent");
    m_sortButton->setToolTip(sortName);
    m_sortButton->setAccessibleName(sortName);
    // With no user id there is no profile to open, so the button goes away until one appears.
    m_myPosts->setVisible(container().read(currentUserIdProvider).has_value());
}

} // namespace velmora
