/*
 * Builds the parts of a member's profile page: the header, the grid of published posts and the
 * sheet of actions on an own post. The grid holds one cell per post and places the cells itself.
 * Cells report taps and holds back by index, and the grid turns them into a route push or the
 * actions sheet. Moving, scrolling and showing queue one look at the cells, and a cell newly in
 * view near the end asks for the next page. Unpublishing invalidates the providers of the feed,
 * the post list and the profile.
 */
#include "presentation/widgets/community/profile_widgets.h"

#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_thumbnail_widget.h"
#include "presentation/widgets/community/edit_post_metadata_sheet.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"

#include "core/async/microtask_queue.h"
#include "core/async/unhandled_error.h"
#include "core/state/provider_container.h"
#include "core/utils/handle_utils.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/services/community/community_publish_service.h"
#include "i18n/date_skeleton.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

constexpr int kColumns = 3;

// Pixels between neighbouring cells and also around the grid's edge, so a row gives away 2 * 2
// inside and 2 * 2 at its ends, 8 in all.
constexpr int kStatGap = 2;

QLabel* statLabel(const QString& shown, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(shown);
    QColor faded = currentTheme().scheme.onSurface;
    faded.setAlphaF(0.6);
    // HexArgb writes the alpha into the colour, here as #99rrggbb; the default form of name()
    // would drop it and the text would be drawn at full strength.
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg(faded.name(QColor::HexArgb)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// One column of the stats row. Without a count no number label is made and only the caption
// stands, which is how the member date is shown; a count of 0 is still a value and shows "0".
QWidget* profileStatItem(std::optional<int64_t> count, const QString& label, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(2);
    if (count) {
        auto* number = new QLabel(QString::number(*count), item);
        QFont bold = currentTheme().texts.titleMedium.font();
        bold.setBold(true);
        number->setFont(bold);
        number->setAlignment(Qt::AlignCenter);
        column->addWidget(number);
    }
    column->addWidget(statLabel(label, item));
    return item;
}

// An icon drawn over a still in white at 204 of 255, or 80 percent. It lets mouse events through,
// so a press on it reaches the cell beneath.
QWidget* overlayIcon(char32_t glyph, QWidget* parent)
{
    auto* icon = new IconLabel(glyph, 16, parent);
    icon->setColor(QColor(255, 255, 255, 204));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

// One post of the grid: its still, the content type, the moderation chip and the view count.
class PostCell : public QWidget {
public:
    // The still is created first, so the type icon, the chip and the view count made after it
    // stack above it. These children let the mouse through, which leaves the whole square as one
    // target for the cell's handlers. The cell keeps no copy of the post, only its index.
    PostCell(ProfilePostGrid* grid, int index, state::ProviderContainer& container,
        const CommunityPostMetadata& post, QWidget* parent)
        : QWidget(parent)
        , m_grid(grid)
        , m_index(index)
    {
        setObjectName(QStringLiteral("profilePostCell"));
        setAccessibleName(post.title());
        setCursor(Qt::PointingHandCursor);
        setAutoFillBackground(true);
        QPalette ground = palette();
        ground.setColor(QPalette::Window, currentTheme().scheme.surfaceContainerHigh);
        setPalette(ground);
        m_still = new CommunityThumbnailWidget(
            container, post.id(), post.activityId(), post.title(), this);
        m_still->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A play is marked with its own sport.
        if (post.contentType() == ContentType::exercise) {
            m_type = overlayIcon(Icons::fitness, this);
        } else {
            m_type = new SportIcon(post.activityId(), QColor(255, 255, 255, 204), 16, this);
            m_type->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // For a visible post the chip hides itself in its constructor; hidden explicitly, it stays
        // so when the cell is shown.
        m_chip = new ModerationChip(post.moderationState(), this);
        m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_views = new QWidget(this);
        m_views->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(m_views);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        row->addWidget(overlayIcon(Icons::eye, m_views));
        row->addWidget(
            CommunityParts::plainLabel(CommunityParts::formatCountShort(post.viewCount()),
                QColor(255, 255, 255, 204), 11, 500, m_views));
    }
    // The index is the cell's only link to its post, so it must follow whenever a kept cell moves
    // to another place in the list.
    void setIndex(int index) { m_index = index; }
    // Whether the cell was in view at the grid's last look.
    bool inView() const { return m_inView; }
    void setInView(bool inView) { m_inView = inView; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_still->setGeometry(rect());
        m_type->move(width() - m_type->sizeHint().width() - 4, 4);
        m_chip->adjustSize();
        m_chip->move(4, 4);
        // The view count is placed from its own width and height, so it has to take its size
        // before the move.
        m_views->adjustSize();
        m_views->move(width() - m_views->width() - 4, height() - m_views->height() - 4);
    }
    // Starts the hold timer. When it fires, it marks the press as a long one and hands over the
    // index as it is then, so a cell moved by setPosts in the meantime still acts on its own post.
    // The QPointer covers a cell deleted while the timer runs.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_longPressed = false;
        QPointer<PostCell> self(this);
        m_hold = Scheduler::current().singleShot(ProfilePostGrid::kLongPress, [self] {
            if (!self)
                return;
            self->m_longPressed = true;
            self->m_grid->longPress(self->m_index);
        });
    }
    // A tap is a left release inside the cell before the hold timer has fired. After a long press
    // the flag blocks the tap, even on another member's profile, where longPress itself does
    // nothing. Dragging off the cell before releasing opens nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        m_hold.cancel();
        if (!m_longPressed && rect().contains(event->position().toPoint()))
            m_grid->openPost(m_index);
    }
    void contextMenuEvent(QContextMenuEvent*) override { m_grid->longPress(m_index); }

private:
    ProfilePostGrid* m_grid;
    int m_index;
    CommunityThumbnailWidget* m_still;
    QWidget* m_type;
    QWidget* m_chip;
    QWidget* m_views;
    TimerHandle m_hold;
    bool m_longPressed = false;
    // Kept between two looks, so that the grid can tell a cell that has just come into view from
    // one that was there already.
    bool m_inView = false;
};

} // namespace

QString ProfileHeader::initialOf(const UserProfileData& profile)
{
    // Unlike a card's author, a present but empty handle does not fall back to the name.
    if (profile.handle && profile.handle->isEmpty())
        return QStringLiteral("?");
    return CommunityParts::authorInitial(profile.handle, profile.displayName);
}

QString ProfileHeader::memberLabel(const UserProfileData& profile, bool isOwnProfile)
{
    // The skeleton names the fields, a year and a short month, and leaves their order to the
    // language.
    const QString date = i18n::formatDateSkeleton(profile.createdAt, u"yMMM");
    return CommunityParts::text(
        isOwnProfile ? "community.profile.memberSince" : "community.profile.firstPost",
        { { QStringLiteral("date"), date } });
}

// The profile is read once, here, and not kept; a changed profile needs a new header.
ProfileHeader::ProfileHeader(const UserProfileData& profile, bool isOwnProfile, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profileHeader"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 56, 24, 8);
    column->setSpacing(12);
    auto* avatar = new QLabel(initialOf(profile), this);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setTextFormat(Qt::PlainText);
    // The fixed square of 80 and the radius of 40 in the style sheet together make a circle, so
    // one cannot change without the other.
    avatar->setFixedSize(80, 80);
    avatar->setAlignment(Qt::AlignCenter);
    QFont big = theme.texts.headlineMedium.font();
    big.setBold(true);
    avatar->setFont(big);
    // The primary-container colours on the page the header stands on.
    avatar->setStyleSheet(QStringLiteral("%1 border-radius: 40px;")
                              .arg(Tones::containerRules(Tones::containerOn(
                                  theme.scheme.primary, theme.scaffoldBackground))));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("profileName"));
    name->setTextFormat(Qt::PlainText);
    // A handle, when present, is shown in place of the display name, not beside it.
    name->setText(
        profile.handle ? HandleUtils::formatForDisplay(*profile.handle) : profile.displayName);
    QFont nameFont = theme.texts.headlineSmall.font();
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(0);
    stats->addStretch(1);
    stats->addWidget(profileStatItem(profile.strategyCount,
                         CommunityParts::text("community.profile.posts",
                             { { QStringLiteral("n"), profile.strategyCount } }),
                         this),
        0, Qt::AlignVCenter);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setFixedHeight(28);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    stats->addWidget(rule, 0, Qt::AlignVCenter);
    stats->addWidget(profileStatItem(std::nullopt, memberLabel(profile, isOwnProfile), this), 0,
        Qt::AlignVCenter);
    stats->addStretch(1);
    column->addLayout(stats);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    column->addWidget(divider);
}

// A visible post gets an empty, hidden widget without a layout, so a caller can create and place a
// chip without checking the state first.
ModerationChip::ModerationChip(ModerationState state, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("moderationChip"));
    if (state == ModerationState::visible) {
        hide();
        return;
    }
    const AppTheme& theme = currentTheme();
    // The error-container colours: a tint of the error over the surface, its ink readable.
    const QColor ground = Tones::container(theme.scheme.error, theme.baseSurface);
    const QColor ink = Tones::onContainer(theme.scheme.error, ground);
    // A QWidget subclass does not paint a style sheet's background without this attribute. The
    // selector goes by the object name, which keeps the ground and the rounding off the child
    // labels.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#moderationChip { background: %1; border-radius: 4px; }")
                      .arg(ground.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 6, 2);
    row->setSpacing(3);
    auto* gavel = new IconLabel(Icons::gavel, 12, this);
    gavel->setColor(ink);
    row->addWidget(gavel);
    row->addWidget(CommunityParts::plainLabel(moderationStateLabel(state), ink, 10, 600, this));
}

// The container is set before setPosts runs, because that builds cells from it at once. The router
// may be null; taps then do nothing.
ProfilePostGrid::ProfilePostGrid(state::ProviderContainer& container, routing::AppRouter* router,
    std::vector<CommunityPostMetadata> posts, bool isOwnProfile, QString userId, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_router(router)
    , m_isOwnProfile(isOwnProfile)
    , m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("ProfilePostGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPosts(std::move(posts));
}

// Keeps m_cells and m_posts parallel: cell i shows post i. Going from posts A, B to B, C moves B's
// cell to index 0, builds one for C and deletes A's. A kept cell also keeps its in-view flag, so
// it does not count as newly shown just because the list changed.
void ProfilePostGrid::setPosts(std::vector<CommunityPostMetadata> posts)
{
    std::vector<QWidget*> cells;
    cells.reserve(posts.size());
    for (std::size_t i = 0; i < posts.size(); ++i) {
        // A cell already showing the same post is kept (its still stays painted).
        QWidget* kept = nullptr;
        for (std::size_t j = 0; j < m_posts.size(); ++j) {
            // An equal id is not enough: a post that differs in content needs a new cell, since a
            // cell reads its post only while it is built.
            if (m_cells[j] && m_posts[j].id() == posts[i].id() && m_posts[j] == posts[i]) {
                // Taking the pointer out leaves null behind, so a second equal post in the new
                // list cannot claim the same cell.
                kept = std::exchange(m_cells[j], nullptr);
                static_cast<PostCell*>(kept)->setIndex(int(i));
                break;
            }
        }
        cells.push_back(kept ? kept : new PostCell(this, int(i), *m_container, posts[i], this));
    }
    // What is left here was not claimed. The claimed slots are null, and deleting null does
    // nothing.
    for (QWidget* left : m_cells)
        delete left;
    m_cells = std::move(cells);
    m_posts = std::move(posts);
    place();
    // A child added to a parent already on screen stays hidden until it is shown. Placing comes
    // first, so new cells appear where they belong.
    for (QWidget* each : m_cells)
        each->show();
    // The number of rows may have changed, so the layout around the grid has to ask for its height
    // again.
    updateGeometry();
}

// Must work out the side as place() does, or the height would not fit the cells. Rows round up: 7
// posts give (7 + 2) / 3 = 3. At a width of 640 the side is (640 - 4 - 4) / 3 = 210 and the height
// 4 + 3 * 210 + 2 * 2 = 638. No posts give 0, and the side stays at least 1 however narrow the
// grid is.
int ProfilePostGrid::heightForWidth(int width) const
{
    const int rows = (int(m_posts.size()) + kColumns - 1) / kColumns;
    const int side = std::max(1, (width - 2 * kStatGap - (kColumns - 1) * kStatGap) / kColumns);
    return rows == 0 ? 0 : 2 * kStatGap + rows * side + (rows - 1) * kStatGap;
}

QSize ProfilePostGrid::sizeHint() const
{
    return QSize(640, heightForWidth(640));
}

// At a width of 640 the side is 210, so cell 4, in row 1 and column 1, has its corner at 2 + 1 *
// 212 = 214 both across and down. Pixels left over by the division stay free at the right edge.
void ProfilePostGrid::place()
{
    const int side = std::max(1, (width() - 2 * kStatGap - (kColumns - 1) * kStatGap) / kColumns);
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const int row = int(i) / kColumns;
        const int column = int(i) % kColumns;
        m_cells[i]->setGeometry(
            kStatGap + column * (side + kStatGap), kStatGap + row * (side + kStatGap), side, side);
    }
    lookAtCells();
}

void ProfilePostGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// The scroll area is looked for here because the grid may not have its final parents while it is
// constructed. The batch is asked for once in the grid's life, at the first show that has posts:
// an empty grid leaves the flag unset, so a later show can still ask.
void ProfilePostGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScrolling();
    lookAtCells();
    if (m_batchAsked || m_posts.empty())
        return;
    m_batchAsked = true;
    // After the first frame: the plays of the cells present then, in one batch.
    QPointer<ProfilePostGrid> self(this);
    Scheduler::current().addPostFrameCallback([self] {
        if (!self)
            return;
        // The ids are gathered inside the callback, so posts set between the show and the frame
        // are included.
        auto ids = std::make_shared<QStringList>();
        for (const CommunityPostMetadata& post : self->m_posts)
            *ids << post.id();
        (void)self->m_container->read(
            loadThumbnailStrategiesProvider(std::shared_ptr<const QStringList>(ids)));
    });
}

// With the flags cleared, the cells in view count as newly come when the grid is shown again, and
// those near the end ask for a page again.
void ProfilePostGrid::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    for (QWidget* cell : m_cells)
        static_cast<PostCell*>(cell)->setInView(false);
}

// Connects to the nearest scroll area above. While m_area is set, later shows return early, so the
// scroll bar is not connected twice. If the area is destroyed, the QPointer turns null and the
// next show searches again. Without an area the whole grid counts as the view.
void ProfilePostGrid::followScrolling()
{
    if (m_area)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            m_area = area;
            QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { lookAtCells(); });
            return;
        }
    }
}

// Queues at most one look. Placing, showing and scrolling may all ask before the microtask runs,
// and the flag lets the first request stand for the rest. Positions are read when the look runs,
// so the latest ones count.
void ProfilePostGrid::lookAtCells()
{
    if (m_lookQueued)
        return;
    m_lookQueued = true;
    // After the move, never while laying out or painting.
    QPointer<ProfilePostGrid> self(this);
    scheduleMicrotask([self] {
        if (!self)
            return;
        // Cleared before the cells are visited, so a look asked for during the loop is queued and
        // not dropped.
        self->m_lookQueued = false;
        // A hidden grid gives an empty rectangle, which intersects nothing, so its cells count as
        // out of view.
        QRect view = self->isVisible() ? self->rect() : QRect();
        if (self->m_area) {
            const QWidget* port = self->m_area->viewport();
            // The viewport's rectangle in the grid's own coordinates. With the grid at the top of
            // the page and 400 pixels scrolled past, it starts at y 400, and cells wholly above
            // that are out of view.
            view &= QRect(self->mapFrom(port, QPoint(0, 0)), port->size());
        }
        // A cell coming into view is built anew, as a lazy grid builds it.
        for (std::size_t i = 0; i < self->m_cells.size(); ++i) {
            auto* cell = static_cast<PostCell*>(self->m_cells[i]);
            const bool inView = view.intersects(cell->geometry());
            // Only the step from out of view to in view counts; further scrolling with the cell
            // still on screen asks for nothing.
            const bool came = inView && !cell->inView();
            cell->setInView(inView);
            if (came)
                self->cellShown(int(i));
        }
    });
}

// With 30 posts the indexes 27 to 29 ask; with three or fewer, every cell does. Each cell asks for
// itself, so a last row of three coming in together adds 3 to the count. The size is read anew
// each time, so once a full page has been added the former last cells no longer ask.
void ProfilePostGrid::cellShown(int index)
{
    if (index < int(m_posts.size()) - 3)
        return;
    ++m_loadMoreRequests;
    // A page that fails to load goes to the error handler; the grid keeps what it has.
    runToGlobalHandler(m_container->notifier(userPublishedPostsProvider(m_userId))->loadMore());
}

// Does nothing for an index outside the list or without a router. The id is percent-encoded to
// stay one path segment: "a/b" becomes "a%2Fb" and does not add a level to the route.
void ProfilePostGrid::openPost(int index)
{
    if (index < 0 || index >= int(m_posts.size()) || !m_router)
        return;
    (void)m_router->push(QStringLiteral("/community/post/")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_posts[std::size_t(index)].id())));
}

// Reached from both the hold timer and the context menu, so the own-profile check here covers
// both. The sheet gets a copy of the post, and a setPosts while it is open does not touch it.
void ProfilePostGrid::longPress(int index)
{
    if (!m_isOwnProfile || index < 0 || index >= int(m_posts.size()))
        return;
    runDetached(
        ProfilePostActionsSheet::show(this, *m_container, m_posts[std::size_t(index)], m_userId));
}

// Null for an index outside the grid. The grid keeps ownership, and a later setPosts may delete
// the cell.
QWidget* ProfilePostGrid::cell(int index) const
{
    return index >= 0 && index < int(m_cells.size()) ? m_cells[std::size_t(index)] : nullptr;
}

// Holds its own copies of the post and the user id. The container is kept by pointer and has to
// outlive the sheet.
ProfilePostActionsSheet::ProfilePostActionsSheet(state::ProviderContainer& container,
    CommunityPostMetadata post, QString userId, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_post(std::move(post))
    , m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("ProfilePostActionsSheet"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(4);
    auto* title = new OneLineLabel(m_post.title(), this);
    title->setObjectName(QStringLiteral("actionsTitle"));
    title->setFont(theme.texts.titleMedium.font());
    column->addWidget(title);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    const auto entry = [this](char32_t glyph, const QString& label, QColor ink) {
        auto* button = new QPushButton(label, this);
        button->setIcon(CommunityParts::glyphIcon(glyph, ink, 20));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(CommunityParts::menuRowSheet(ink));
        return button;
    };
    auto* edit = entry(
        Icons::edit, CommunityParts::text("community.post.editDetails"), theme.scheme.onSurface);
    // The task takes m_post and m_userId by value, so it does not depend on the sheet once
    // popModalOf has run. The window is passed as the context because the sheet itself is about to
    // close.
    QObject::connect(edit, &QPushButton::clicked, this, [this] {
        QWidget* context = window();
        runDetached(editDetails(context, *m_container, m_post, m_userId));
        popModalOf(this);
    });
    column->addWidget(edit);
    auto* unpublish = entry(
        Icons::unpublished, CommunityParts::text("community.post.unpublish"), theme.scheme.error);
    // The same order as for editing: the members are copied into the task first, then the sheet
    // closes. Failures of this task go to the global handler.
    QObject::connect(unpublish, &QPushButton::clicked, this, [this] {
        QWidget* context = window();
        runToGlobalHandler(confirmUnpublish(context, *m_container, m_post, m_userId));
        popModalOf(this);
    });
    column->addWidget(unpublish);
}

// Completes when the sheet has closed. The sheet's result is not used, since each button starts
// its own task.
Task<void> ProfilePostActionsSheet::show(QWidget* context, state::ProviderContainer& container,
    CommunityPostMetadata post, QString userId)
{
    auto* sheet = new ProfilePostActionsSheet(container, std::move(post), std::move(userId));
    Task<std::any> closed = showAppSheet(context, sheet);
    co_await closed;
}

// The delay of 0 gives way to the scheduler, so the click handler can go on to popModalOf before
// the form opens. The post and the id live in the coroutine across that pause; the context and the
// container have to stay alive by themselves.
Task<void> ProfilePostActionsSheet::editDetails(QWidget* context,
    state::ProviderContainer& container, CommunityPostMetadata post, QString userId)
{
    // The actions sheet closes first; the form opens once its route has gone.
    Task<void> closed = Scheduler::current().delay(Scheduler::Milliseconds { 0 });
    co_await closed;
    Task<void> editing = EditPostMetadataSheet::show(context, container, post, userId);
    co_await editing;
}

// Takes the service, lets the sheet close, asks, and only then unpublishes. Declining the question
// ends the task with nothing changed.
Task<void> ProfilePostActionsSheet::confirmUnpublish(QWidget* context,
    state::ProviderContainer& container, CommunityPostMetadata post, QString userId)
{
    // Taken while the sheet is still open.
    std::shared_ptr<CommunityPublishService> service;
    std::exception_ptr missing;
    // A failed read is kept and not thrown, so the question still appears; the error surfaces only
    // after the user has confirmed, and a cancelled question ends without one.
    try {
        service = container.read(communityPublishServiceProvider);
    } catch (...) {
        missing = std::current_exception();
    }
    state::ProviderContainer* held = &container;
    Task<void> closed = Scheduler::current().delay(Scheduler::Milliseconds { 0 });
    co_await closed;
    Task<bool> asking
        = askDestructive(context, CommunityParts::text("community.post.unpublishConfirmTitle"),
            CommunityParts::text("community.post.unpublishConfirmDesc"),
            CommunityParts::text("community.post.unpublish"), Icons::unpublished);
    const bool confirmed = co_await asking;
    if (!confirmed)
        co_return;
    // A failure reaches the error handler and reloads nothing: the post stays in the grid.
    if (!service)
        std::rethrow_exception(missing);
    Task<void> removing = service->unpublishPost(post.id());
    co_await removing;
    // These come after the await, so a throw skips them, and the reload starts only once the post
    // has been unpublished.
    held->invalidate(communityFeedProvider);
    held->invalidate(userPublishedPostsProvider(userId));
    held->invalidate(userProfileProvider(userId));
}

} // namespace velmora
