/*
 * Turns the state of a community search into one body widget: a spinner, an error with retry,
 * nothing at all, a no-results message, or rows of tag and author chips above a scrolling list of
 * post cards. The view watches the search results and the search text, and a rebuild throws the
 * old body away and makes a new one, so pointers to the list, its rows and its footer hold only
 * until the next rebuild. Scrolling, resizing and the first frame after a build check whether the
 * end is near and ask the provider for another page. Taps leave through the router or through the
 * filter providers.
 */
#include "presentation/widgets/community/community_search_results_view.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "core/utils/handle_utils.h"
#include "data/providers/community/community_filter_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_thumbnail_widget.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/async/scheduler.h"
#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

// Equal stretches above and below hold the group in the middle of whatever height the box gets. An
// empty `detail` or a null `action` adds no widget. The box is returned without a parent, so the
// caller must place it in a layout; an action passed in without a parent is taken over by the box
// through its column.
QWidget* centredMessage(char32_t icon, QColor iconColor, const QString& title,
    const QString& detail, QPushButton* action)
{
    const AppTheme& theme = currentTheme();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* glyph = new IconLabel(icon, 48, box);
    glyph->setColor(iconColor);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto* heading = CommunityParts::plainLabel(title, theme.scheme.onSurface, 16, 600, box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    if (!detail.isEmpty()) {
        LinesLabel* more = linesLabelLike(
            CommunityParts::plainLabel(detail, theme.scheme.onSurfaceVariant, 13, 400, box), 3);
        more->setObjectName(QStringLiteral("searchMessageDetail"));
        more->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(more);
    }
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// One line in the secondary ink, cut with an ellipsis to the room it gets.
OneLineLabel* oneLine(const QString& text, int pixelSize, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* label = new OneLineLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    return label;
}

// A row of chips `height` high that keeps every chip whole and scrolls sideways when they run
// past its width; `row` takes the chips. The chips' own minimum widths cannot be trusted for
// that: the theme's sheet gives every push button a hard minimum (its min-width) below its size
// hint, and the resizable area would squeeze the row down to those minimums. So the row never
// shrinks below its size hint; the area scrolls instead.
QScrollArea* sidewaysRow(const char* name, int height, QHBoxLayout*& row, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QString::fromLatin1(name));
    area->setFixedHeight(height);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The second selector steps through the viewport to the row widget inside it, so the page
    // shows through both the area and the row.
    area->setStyleSheet(QStringLiteral("#%1, #%1 > QWidget > QWidget { background: transparent; }")
                            .arg(QString::fromLatin1(name)));
    auto* inner = new QWidget;
    // Minimum makes the size hint the floor when the area resizes the row. With a hint of 500 px
    // in an area 360 px wide the row stays at 500 and the bar gets a range of 140; in an area of
    // 600 px the row grows to 600 and nothing scrolls.
    inner->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    area->setWidget(inner);
    return area;
}

// A wheel turned over a sideways row moves it sideways.
class SidewaysWheel : public QObject {
public:
    using QObject::QObject;

protected:
    // The filter sits on the area's viewport but finds the area as its own parent, so it must be
    // created with that area as parent. Returning false lets the event go on as usual: that is the
    // case when the chips all fit (a bar maximum of 0) or the wheel has no vertical part.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* area = qobject_cast<QScrollArea*>(parent());
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (!area || area->horizontalScrollBar()->maximum() == 0 || wheel->angleDelta().y() == 0)
            return false;
        QScrollBar* bar = area->horizontalScrollBar();
        // A delta of 120 moves the row 60 px. Turning the wheel up gives a positive delta and so
        // moves towards the start; setValue() clamps at both ends.
        bar->setValue(bar->value() - wheel->angleDelta().y() / 2);
        (void)watched;
        return true;
    }
};

// One found post: its still, title, sport and author, context, three tags, fire and views.
class SearchResultCard : public QWidget {
public:
    // Lays out three columns: the still, a middle column that takes the spare width, and the
    // counts on the right. The post is read only here and no reference to it is kept; what a tap
    // needs must travel inside `onTap`.
    SearchResultCard(state::ProviderContainer& container, const CommunityPostMetadata& post,
        std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        const AppTheme& theme = currentTheme();
        setObjectName(QStringLiteral("searchResultCard"));
        setAccessibleName(post.title());
        setCursor(Qt::PointingHandCursor);
        // Has the style sheet's background and border painted for this widget, which has no
        // paintEvent of its own.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(
            QStringLiteral("#searchResultCard { border: 1px solid %1; border-radius: 10px;%2 }")
                .arg(theme.scheme.outlineVariant.name(), cardBorderRule()));
        raiseContrastCard(this, 10);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(12);
        auto* still
            = new CommunityThumbnailWidget(container, post.id(), post.activityId(), {}, this);
        still->setObjectName(QStringLiteral("resultStill"));
        still->setFixedSize(56, 56);
        // A press on the picture goes to the card beneath it, so the whole surface reacts as one.
        still->setAttribute(Qt::WA_TransparentForMouseEvents);
        RoundedClip::apply(still, 8);
        row->addWidget(still);
        auto* middle = new QVBoxLayout;
        middle->setSpacing(2);
        middle->addWidget(linesLabelLike(
            CommunityParts::plainLabel(post.title(), theme.scheme.onSurface, 14, 700, this), 2));
        // The sport's icon (when the sport is known) leads the author's one line.
        auto* byline = new QHBoxLayout;
        byline->setSpacing(4);
        if (ActivityLookup::hasInstance() && ActivityLookup::instance().tryGet(post.activityId())) {
            auto* sport = new SportIcon(post.activityId(), theme.scheme.onSurfaceVariant, 14, this);
            sport->setObjectName(QStringLiteral("resultSport"));
            sport->setFixedSize(14, 14);
            byline->addWidget(sport, 0, Qt::AlignVCenter);
        }
        byline->addWidget(oneLine(CommunityParts::authorLabel(post), 12, this), 1);
        middle->addLayout(byline);
        if (!post.tacticalContext().isEmpty())
            middle->addWidget(oneLine(post.tacticalContext(), 12, this));
        if (!post.tags().isEmpty()) {
            auto* tags = new QHBoxLayout;
            tags->setSpacing(4);
            // mid() returns what there is when a post has fewer than three tags; a fourth and
            // later tag is not shown.
            for (const QString& tag : post.tags().mid(0, 3)) {
                auto* chip
                    = CommunityParts::plainLabel(tag, theme.scheme.onSurfaceVariant, 11, 500, this);
                chip->setObjectName(QStringLiteral("resultTag"));
                // The card is see-through: the pill stands on the page.
                chip->setStyleSheet(
                    QStringLiteral("%1 border-radius: 8px; padding: 1px 6px;")
                        .arg(Tones::containerRules(Tones::containerOn(
                            theme.scheme.onSurfaceVariant, theme.scaffoldBackground))));
                tags->addWidget(chip);
            }
            tags->addStretch(1);
            middle->addLayout(tags);
        }
        row->addLayout(middle, 1);
        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        // Appends one line to the right-hand column, so the order of the calls is the order on
        // screen. The leading stretch pushes icon and number to the right edge, which lines up
        // numbers of different lengths. It captures by reference and is used only inside this
        // constructor.
        const auto counted = [&](char32_t glyph, int64_t count, QColor ink, const char* name) {
            auto* line = new QHBoxLayout;
            line->setSpacing(4);
            line->addStretch(1);
            auto* icon = new IconLabel(glyph, 14, this);
            icon->setColor(ink);
            line->addWidget(icon);
            auto* number = CommunityParts::plainLabel(QString::number(count), ink, 12, 600, this);
            number->setObjectName(QString::fromLatin1(name));
            line->addWidget(number);
            right->addLayout(line);
        };
        // A post without a "fire" entry counts as 0 and gets no flame line, whereas the view count
        // is shown even at 0.
        const int64_t fire = post.reactionCounts().valueOr(QStringLiteral("fire"), 0);
        if (fire > 0)
            counted(Icons::flame, fire, QColor(0xFFFF6D00), "resultFire");
        counted(Icons::eye, post.viewCount(), theme.scheme.onSurfaceVariant, "resultViews");
        right->addStretch(1);
        row->addLayout(right);
    }

protected:
    // The press is taken, so the release of the same click comes here too.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // Acts on release, not on press, so dragging off the card before letting go cancels the tap.
    // Other buttons and an empty callback do nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QPushButton* searchChip(const QString& shown, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* button = new QPushButton(shown, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px;"
                       " padding: 4px 12px; color: %2; background: transparent; }")
            .arg(theme.scheme.outlineVariant.name(), theme.scheme.onSurface.name()));
    return button;
}

// A small round avatar at the chip's start holding the label's first character, upper-cased
// (an author's label starts with its at sign).
void addAvatar(QPushButton* chip, const QString& label)
{
    const AppTheme& theme = currentTheme();
    constexpr int kSize = 22;
    // An empty label gives an empty avatar, since left(1) of an empty string is empty.
    auto* avatar = CommunityParts::plainLabel(
        label.left(1).toUpper(), theme.scheme.onPrimary, 12, 700, chip);
    avatar->setObjectName(QStringLiteral("authorAvatar"));
    avatar->setFixedSize(kSize, kSize);
    avatar->setAlignment(Qt::AlignCenter);
    // Clicks on the avatar must reach the button under it, or that part of the chip would be dead.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Half of the 22 px side gives a radius of 11, which turns the square into a circle.
    avatar->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px;")
                              .arg(theme.scheme.onPrimary.name(), theme.scheme.primary.name())
                              .arg(kSize / 2));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 0, 0, 0);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Appended after the chip's own rule, so this left padding wins over the 12 px set there; the
    // chip's sheet must therefore be set before this call. The layout places only the avatar, not
    // the button's text, so the padding has to clear it: 22 + 10 = 32 px, of which 4 are margin
    // and 22 avatar, leaving 6 before the text.
    chip->setStyleSheet(
        chip->styleSheet() + QStringLiteral("QPushButton { padding-left: %1px; }").arg(kSize + 10));
}

} // namespace

// `router` may be null; the tap handlers check it and then do nothing. The layout has to exist
// before rebuildNow(), because setBody() adds to it.
CommunitySearchResultsView::CommunitySearchResultsView(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("CommunitySearchResultsView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 4, 12, 4);
    watch(communitySearchResultsProvider);
    watch(communitySearchTextProvider);
    rebuildNow();
}

// Swaps the whole content; null leaves the view empty. The old body is hidden at once but deleted
// only later, because a rebuild can be set off by a click on a button inside that body, which must
// outlive its own signal. The layout makes this view the parent of the new body.
void CommunitySearchResultsView::setBody(QWidget* body)
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    if (body)
        m_layout->addWidget(body);
}

void CommunitySearchResultsView::rebuild()
{
    const AppTheme& theme = currentTheme();
    // Kept by value for the whole function, since `data` further down refers into it.
    const CommunitySearchState results = container().read(communitySearchResultsProvider);
    const QString query = container().read(communitySearchTextProvider);
    // A next page of the same search rebuilds the list: the user stays where they scrolled.
    const int keptScroll
        = m_list && query == m_listedQuery ? m_list->verticalScrollBar()->value() : 0;
    state::ProviderContainer* held = &container();
    // The list and rows of the body about to go; every branch below makes its own.
    m_list = nullptr;
    // Cleared after the scroll position was read from the old list and before any early return, so
    // no branch leaves a pointer into a body that is being deleted. A rebuild without a list, such
    // as the loading one, also means the next list starts at the top.
    m_moreSpinner = nullptr;
    m_moreFailed = nullptr;
    m_moreFailedText = nullptr;
    m_rows.clear();
    m_postRows = 0;
    // Stays false in every branch that shows no list, which keeps the near-end check from asking
    // for pages.
    m_hasMore = false;
    // Tested before error and value, so a state that is loading shows the spinner whatever else it
    // holds.
    if (results.isLoading()) {
        m_shows = Shows::loading;
        auto* spinner = new ProgressMark(32);
        spinner->setRunning(true);
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        setBody(box);
        return;
    }
    if (results.hasError()) {
        m_shows = Shows::failed;
        auto* retry = new QPushButton(CommunityParts::text("general.retry"));
        retry->setProperty("buttonKind", QStringLiteral("outlined"));
        retry->setCursor(Qt::PointingHandCursor);
        retry->setIcon(iconOfGlyph(Icons::refresh, theme.scheme.onSurface, 18));
        retry->setIconSize(QSize(18, 18));
        // Repeats the search with the text as it was at this rebuild. The button is the
        // connection's context, so the handler goes away with it.
        QObject::connect(retry, &QPushButton::clicked, retry, [held, query] {
            runDetached(held->notifier(communitySearchResultsProvider)->search(query));
        });
        const QString detail = CommunityParts::errorText(results.error());
        setBody(centredMessage(Icons::cloudOff, theme.scheme.error,
            CommunityParts::text("community.search.failed"), detail, retry));
        return;
    }
    // Two ways of having nothing to show: the state has no value, or its value is itself empty.
    // Both must be ruled out before the double dereference below.
    if (!results.hasValue() || !*results.value()) {
        m_shows = Shows::nothing;
        setBody(nullptr);
        return;
    }
    const CommunitySearchData& data = **results.value();
    // Builds a new message on each call, for use either as the whole body or beneath the chip
    // rows.
    const auto noResults = [&] {
        return centredMessage(Icons::searchOff, theme.scheme.outline,
            CommunityParts::text(
                "community.search.noResults", { { QStringLiteral("query"), query } }),
            {}, nullptr);
    };
    if (data.posts.empty() && data.authors.empty() && data.tags.empty()) {
        m_shows = Shows::noResults;
        setBody(noResults());
        return;
    }
    // Chips alone still count as no results: two matching tags and no posts show the tag row with
    // the message under it.
    m_shows = data.posts.empty() ? Shows::noResults : Shows::results;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The last row of tags or authors, under which the posts scroll.
    QWidget* lastRow = nullptr;
    if (!data.tags.empty()) {
        QHBoxLayout* row = nullptr;
        QScrollArea* area = sidewaysRow("searchTagRow", 40, row, box);
        for (const TagSearchResult& tag : data.tags) {
            auto* button
                = searchChip(QStringLiteral("%1 (%2)").arg(tag.tag).arg(tag.usageCount), box);
            button->setIcon(
                CommunityParts::glyphIcon(Icons::tag, theme.scheme.onSurfaceVariant, 16));
            // Copied for the handler, because `tag` refers into the local search state, which is
            // gone by the time of a click.
            const QString value = tag.tag;
            QObject::connect(button, &QPushButton::clicked, button, [held, value] {
                // Picking a tag leaves the search: the tag becomes the event filter and the search
                // text is cleared.
                held->notifier(communityEventTagFilterProvider)->setState(value);
                held->notifier(communitySearchTextProvider)->clear();
            });
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        // Wheel events arrive at the viewport, so the filter is installed there; the area as
        // parent owns it and is what it scrolls.
        area->viewport()->installEventFilter(new SidewaysWheel(area));
        column->addWidget(area);
        lastRow = area;
    }
    if (!data.authors.empty()) {
        QHBoxLayout* row = nullptr;
        QScrollArea* area = sidewaysRow("searchAuthorRow", 56, row, box);
        for (const AuthorSearchResult& author : data.authors) {
            // The formatted label is for display and the avatar only; the route below is built
            // from the raw handle.
            const QString label = HandleUtils::formatForDisplay(author.handle);
            auto* button
                = searchChip(QStringLiteral("%1 (%2)").arg(label).arg(author.postCount), box);
            addAvatar(button, label);
            const QString handle = author.handle;
            routing::AppRouter* router = m_router;
            QObject::connect(button, &QPushButton::clicked, button, [router, handle] {
                if (router)
                    (void)router->push(
                        QStringLiteral("/community/profile/") + routing::encodeComponent(handle));
            });
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        area->viewport()->installEventFilter(new SidewaysWheel(area));
        column->addWidget(area);
        lastRow = area;
    }
    if (data.posts.empty()) {
        // The stretch gives the message all the height left under the chips, so it is centred
        // there.
        column->addWidget(noResults(), 1);
        setBody(box);
        return;
    }
    m_list = new QScrollArea(box);
    m_list->setObjectName(QStringLiteral("searchResultList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral(
        "#searchResultList, #searchResultList > QWidget > QWidget { background: transparent; }"));
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    routing::AppRouter* router = m_router;
    for (const CommunityPostMetadata& post : data.posts) {
        const QString id = post.id();
        auto* card = new SearchResultCard(
            container(), post,
            [router, id] {
                if (router)
                    (void)router->push(
                        QStringLiteral("/community/post/") + routing::encodeComponent(id));
            },
            inner);
        rows->addWidget(card);
        // Kept in the order of the posts, because the near-end check counts back from the last
        // entry.
        m_rows.push_back(card);
    }
    m_postRows = static_cast<int>(data.posts.size());
    m_hasMore = data.hasMore;
    // Spinner and failure row are created together or not at all, so code that finds one may use
    // the other. The spinner already turns at the end of the list before the page is asked for.
    if (data.hasMore) {
        m_moreSpinner = new ProgressMark(24, inner);
        m_moreSpinner->setObjectName(QStringLiteral("searchMoreSpinner"));
        m_moreSpinner->setRunning(true);
        rows->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
        // Shown in the spinner's place when the next page fails.
        m_moreFailed = new QWidget(inner);
        m_moreFailed->setObjectName(QStringLiteral("searchMoreFailed"));
        auto* failedRow = new QHBoxLayout(m_moreFailed);
        failedRow->setContentsMargins(16, 8, 16, 8);
        failedRow->setSpacing(12);
        failedRow->addStretch(1);
        m_moreFailedText = linesLabelLike(
            CommunityParts::plainLabel({}, theme.scheme.onSurfaceVariant, 13, 400, inner), 2);
        failedRow->addWidget(m_moreFailedText, 0, Qt::AlignVCenter);
        auto* retry = new QPushButton(CommunityParts::text("general.retry"), m_moreFailed);
        retry->setProperty("buttonKind", QStringLiteral("outlined"));
        retry->setCursor(Qt::PointingHandCursor);
        retry->setIcon(iconOfGlyph(Icons::refresh, theme.scheme.onSurface, 18));
        retry->setIconSize(QSize(18, 18));
        // Calls loadMore() directly, not the near-end check, which would refuse because m_hasMore
        // is still false after a failed attempt.
        QObject::connect(retry, &QPushButton::clicked, this, [this] { loadMore(); });
        failedRow->addWidget(retry, 0, Qt::AlignVCenter);
        failedRow->addStretch(1);
        m_moreFailed->hide();
        rows->addWidget(m_moreFailed);
    }
    rows->addStretch(1);
    m_list->setWidget(inner);
    // The sender is this list's own bar, so the connection ends with the list and does not pile up
    // over rebuilds.
    QObject::connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { loadMoreWhenNearEnd(); });
    // A list that fits its window never scrolls: its size decides as well.
    m_list->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);
    if (lastRow)
        ScrolledBarShadow::attach(lastRow)->follow(m_list);
    setBody(box);
    // Set only when a list was built; the next rebuild compares against it to decide whether the
    // scroll position still applies.
    m_listedQuery = query;
    QPointer<CommunitySearchResultsView> self(this);
    // Row positions and the viewport height mean nothing until the layout has run, hence the wait
    // for the frame. This check fetches the next page when the first one is too short to scroll.
    // The view may be gone by then, so it is held weakly.
    Scheduler::current().addPostFrameCallback([self] {
        if (self)
            self->loadMoreWhenNearEnd();
    });
    if (keptScroll > 0) {
        // The new list has its scroll range once laid out.
        QPointer<QScrollArea> laidOut = m_list;
        // Another rebuild may have replaced this list before the frame ends, so the callback holds
        // this very list and not m_list. setValue() clamps to the new range, and if the bar moves,
        // the near-end check runs again.
        Scheduler::current().addPostFrameCallback([laidOut, keptScroll] {
            if (laidOut)
                laidOut->verticalScrollBar()->setValue(keptScroll);
        });
    }
}

// Cheap to call often: it does nothing without a list, without a further page, while a page is
// already on its way, or while the list is hidden.
void CommunitySearchResultsView::loadMoreWhenNearEnd()
{
    if (!m_list || !m_hasMore || m_rows.empty() || !m_list->isVisible())
        return;
    // The third row from the end coming into view asks for the next page.
    QWidget* row = m_rows[m_rows.size() < 3 ? 0 : m_rows.size() - 3];
    // Measured within the scrolled content, so it can be compared with the scroll value. Scrolled
    // to 900 in a viewport 600 high, the visible bottom is at 1500: a row starting at 1480 loads,
    // one at 1520 waits.
    const int top = row->mapTo(m_list->widget(), QPoint(0, 0)).y();
    if (top <= m_list->verticalScrollBar()->value() + m_list->viewport()->height())
        loadMore();
}

// Clearing m_hasMore first is the latch: further scrolling asks for nothing until a rebuild sets
// it again from the data. After a failure it stays false, so scrolling does not repeat the failed
// request and only the retry button does.
void CommunitySearchResultsView::loadMore()
{
    m_hasMore = false;
    if (m_moreFailed) {
        // Changes nothing on the first attempt; on a retry it puts the spinner back in place of
        // the message.
        m_moreFailed->hide();
        m_moreSpinner->show();
        m_moreSpinner->setRunning(true);
    }
    QPointer<CommunitySearchResultsView> self(this);
    // Remembers which footer this request belongs to. If a new search rebuilds the list meanwhile,
    // the old row is either deleted, making this null, or no longer m_moreFailed, and a late
    // failure then leaves the new list's footer alone.
    QPointer<QWidget> failedRow = m_moreFailed;
    container()
        .notifier(communitySearchResultsProvider)
        ->loadMore()
        .then([self, failedRow](const Task<void>& done) {
            const std::exception_ptr error = done.error();
            // A success or a new search rebuilds the list; a failure leaves it as it was.
            if (!error || !self || !failedRow || failedRow != self->m_moreFailed)
                return;
            // Only the footer changes here, so the posts already loaded stay on screen and keep
            // their scroll position.
            self->m_moreSpinner->setRunning(false);
            self->m_moreSpinner->hide();
            self->m_moreFailedText->setText(CommunityParts::text("community.search.failed")
                + QStringLiteral(": ") + CommunityParts::errorText(error));
            self->m_moreFailed->show();
        });
}

// Replaced lists live on until their deferred deletion, so only the current list's viewport
// counts. A taller window can bring the end into view without any scrolling. The event is passed
// on, not consumed, so the resize itself still takes effect.
bool CommunitySearchResultsView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        loadMoreWhenNearEnd();
    return HolderWidget::eventFilter(watched, event);
}

} // namespace velmora
