#include "presentation/widgets/community/community_feed_card.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "core/utils/handle_utils.h"
#include "data/models/id_utils.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/community/community_share_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/services/export/share_preview.h"
#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_thumbnail_widget.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

using CommunityParts::text;
namespace Icons = CommunityParts::Icons;

namespace {

constexpr unsigned int fireColor = 0xFFFF6D00;
constexpr unsigned int pathsColor = 0xFFFFB300;

QToolButton* actionButton(char32_t glyph, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(CommunityParts::glyphIcon(glyph, Qt::white, 28));
    button->setIconSize(QSize(28, 28));
    button->setText(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; border: none; background: transparent; padding: 4px 6px; }"));
    return button;
}

void setHighlight(QToolButton* button, char32_t glyph, std::optional<QColor> color)
{
    const QColor ink = color.value_or(QColor(Qt::white));
    button->setIcon(CommunityParts::glyphIcon(glyph, ink, 28));
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none;"
                                         " background: transparent; padding: 4px 6px; }")
                              .arg(ink.name()));
}

QLabel* pill(const QString& shown, QColor ground, QWidget* parent)
{
    auto* label = CommunityParts::plainLabel(shown, Qt::white, 11, 600, parent);
    label->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 9px;"
                                        " padding: 2px 8px;")
                             .arg(ground.name(QColor::HexArgb)));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// Several box passes of a small picture: close to a Gaussian of the same spread once scaled back.
QImage boxBlurred(const QImage& source, int passes)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    if (w < 3 || h < 3)
        return image;
    QImage scratch(image.size(), image.format());
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            const auto* above
                = reinterpret_cast<const QRgb*>(image.constScanLine(std::max(0, y - 1)));
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* below
                = reinterpret_cast<const QRgb*>(image.constScanLine(std::min(h - 1, y + 1)));
            auto* out = reinterpret_cast<QRgb*>(scratch.scanLine(y));
            for (int x = 0; x < w; ++x) {
                int a = 0, r = 0, g = 0, b = 0;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int cx = std::clamp(x + dx, 0, w - 1);
                    for (const QRgb* row : { above, line, below }) {
                        a += qAlpha(row[cx]);
                        r += qRed(row[cx]);
                        g += qGreen(row[cx]);
                        b += qBlue(row[cx]);
                    }
                }
                out[x] = qRgba(r / 9, g / 9, b / 9, a / 9);
            }
        }
        std::swap(image, scratch);
    }
    return image;
}

// The full post of `postId` once its holder has settled; none when there is no such post.
Task<std::optional<CommunityPost>> fullPost(state::ProviderContainer& container, QString postId)
{
    const auto provider = communityPostDetailProvider(postId);
    Completer<std::optional<CommunityPost>> done;
    auto held = std::make_shared<std::optional<state::ProviderSubscription<PostDetailState>>>();
    const auto settle = [done, held](const PostDetailState& next) {
        if (done.isCompleted() || next.isLoading())
            return;
        if (next.hasError())
            done.completeError(next.error());
        else if (next.hasValue())
            done.complete(*next.value());
        else
            return;
        scheduleMicrotask([held] { held->reset(); });
    };
    *held = container.listen(provider, [settle](const auto&, const auto& next) { settle(next); });
    settle(container.read(provider));
    co_return co_await done.task();
}

// A post's play, copied deeply through its JSON text; raises when it cannot be read.
Strategy playOf(const CommunityPost& post)
{
    const Json copy = Json::parse(post.strategyData().json().dump());
    return Strategy::fromJson(copy);
}

Json withEntries(
    const JsonMap& metadata, std::initializer_list<std::pair<const char*, QString>> add)
{
    Json out = metadata.json().is_object() ? metadata.json() : Json::object();
    for (const auto& [key, value] : add)
        out[key] = value.toStdString();
    return out;
}

// The post's finished share clip, when the preview cache holds one.
std::optional<QString> readyClipOf(state::ProviderContainer& container, const QString& postId)
{
    const auto states = container.read(sharePreviewCacheProvider);
    const auto found = states.constFind(postId);
    if (found == states.constEnd() || found->status != SharePreviewStatus::ready)
        return std::nullopt;
    return found->path;
}

} // namespace

ShareLoadingOverlay::ShareLoadingOverlay(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("shareLoadingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    auto* outer = new QVBoxLayout(this);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("shareLoadingBox"));
    box->setStyleSheet(
        QStringLiteral("#shareLoadingBox { background: #212121; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(12);
    auto* ring = new ProgressMark(24, box);
    ring->setRunning(true);
    row->addWidget(ring);
    row->addWidget(CommunityParts::plainLabel(
        text("community.preparingPreview"), QColor(255, 255, 255, 178), 14, 400, box));
    outer->addWidget(box, 0, Qt::AlignCenter);
    show();
    raise();
}

void ShareLoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

QPainterPath communityOuterRegion(QSizeF size)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const QRectF frame = communityFrameRect(size);
    if (frame.width() >= size.width() - 1e-9)
        return path;
    path.addRect(QRectF(QPointF(0, 0), size));
    path.addRect(frame);
    return path;
}

// The veil over the bands outside the portrait frame: the player as it is now, scaled down, box
// passes, scaled back (close to a blur of sigma 8), darkened. Repainted with every frame the player
// paints beneath it.
class AnimationPlayerWidget::Veil : public QWidget {
public:
    explicit Veil(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setSource(QWidget* source) { m_source = source; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPainterPath outside = communityOuterRegion(size());
        if (outside.isEmpty() || !m_source)
            return;
        const QSize small((QSizeF(size()) / 8).toSize().expandedTo(QSize(1, 1)));
        QImage reduced(small, QImage::Format_ARGB32_Premultiplied);
        reduced.fill(QColor::fromRgba(CommunityParts::kFrameGround));
        {
            QPainter scaled(&reduced);
            scaled.scale(double(small.width()) / width(), double(small.height()) / height());
            m_source->render(&scaled, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        const QImage blurred = boxBlurred(reduced, 2)
                                   .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(this);
        painter.setClipPath(outside);
        painter.drawImage(QPointF(0, 0), blurred);
        painter.fillPath(outside, QColor(0, 0, 0, 102));
    }

private:
    QPointer<QWidget> m_source;
};

AnimationPlayerWidget::AnimationPlayerWidget(
    state::ProviderContainer& container, QString postId, QString activityId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_postId(std::move(postId))
    , m_activityId(std::move(activityId))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_veil = new Veil(this);
    m_veil->hide();
}

AnimationPlayerWidget::~AnimationPlayerWidget() = default;

void AnimationPlayerWidget::setFlags(bool isPlaying, bool isAdjacent)
{
    if (isPlaying == m_playing && isAdjacent == m_adjacent)
        return;
    m_playing = isPlaying;
    m_adjacent = isAdjacent;
    if ((isPlaying || isAdjacent) && !m_watching) {
        m_watching = true;
        // The gallery fetches the plays around the active card in one batch.
        watch(thumbnailStrategyProvider(m_postId));
    }
    rebuildNow();
}

void AnimationPlayerWidget::setShowPaths(bool showPaths)
{
    if (showPaths == m_showPaths)
        return;
    m_showPaths = showPaths;
    if (m_strategyPlayer)
        m_strategyPlayer->setConfig(playerConfig());
}

StrategyPlayerConfig AnimationPlayerWidget::playerConfig() const
{
    return { .autoplay = true,
        .loop = true,
        .showControls = false,
        .showOverlay = false,
        .showPaths = m_showPaths,
        .initialKeyframe = 0,
        .speed = 1.0,
        .branchId = QStringLiteral("main"),
        .framing = PlayerFraming::community,
        .insets = {},
        .turned = false,
        .scrimHeight = 48,
        .scrimColor = 0x99000000 };
}

void AnimationPlayerWidget::rebuild()
{
    if (!m_playing && !m_adjacent) {
        m_shows = Shows::fill;
        syncPlayer();
        update();
        return;
    }
    const auto loaded = container().read(thumbnailStrategyProvider(m_postId));
    if (loaded.isLoading() && !loaded.hasValue())
        m_shows = Shows::loading;
    else if (!loaded.hasValue() || !*loaded.value())
        m_shows = Shows::failed;
    else {
        // Read once: a later load of the post never replaces a play already shown.
        if (!m_play)
            m_play = CommunityThumbnailWidget::playOf((*loaded.value())->json());
        m_shows = m_play ? Shows::play : Shows::failed;
    }
    syncPlayer();
    update();
}

void AnimationPlayerWidget::syncPlayer()
{
    if (m_shows != Shows::play || !m_play) {
        // The next flag starts a new player from the kept play, at its first keyframe.
        delete std::exchange(m_strategyPlayer, nullptr);
        m_veil->setSource(nullptr);
        m_veil->hide();
        return;
    }
    const bool revealed = StartupVeil::revealedOf(this);
    if (!revealed && !m_revealed.isActive())
        m_revealed = StartupVeil::whenRevealed(this, [this] { syncPlayer(); });
    const bool play = m_playing && revealed;
    const bool hold = play ? false : (m_playing || m_adjacent);
    if (!m_strategyPlayer) {
        m_strategyPlayer = new StrategyPlayer(*m_play, m_activityId, playerConfig(), this);
        m_strategyPlayer->setObjectName(QStringLiteral("cardPlayer"));
        m_strategyPlayer->setGeometry(rect());
        m_strategyPlayer->show();
    }
    m_strategyPlayer->setShowStill(hold);
    m_strategyPlayer->setActive(play);
    m_veil->setSource(m_strategyPlayer);
    m_veil->setGeometry(rect());
    m_veil->show();
    m_veil->raise();
}

void AnimationPlayerWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    if (m_strategyPlayer)
        m_strategyPlayer->setGeometry(rect());
    m_veil->setGeometry(rect());
}

void AnimationPlayerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(CommunityParts::kFrameGround));
    if (m_shows == Shows::loading) {
        const QRectF frame = communityFrameRect(size());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.drawArc(
            QRectF(frame.center() - QPointF(14, 14), QSizeF(28, 28)), 90 * 16, -270 * 16);
        return;
    }
    if (m_shows == Shows::failed) {
        const QRectF frame = communityFrameRect(size());
        QRectF iconArea(frame.center() - QPointF(24, 40), QSizeF(48, 48));
        paintIcon(painter, iconArea, Icons::brokenImage, QColor(255, 255, 255, 128), 48);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 178));
        painter.drawText(QRectF(frame.left(), frame.center().y() + 16, frame.width(), 24),
            Qt::AlignCenter, text("community.couldNotLoadAnimation"));
    }
}

// The band of the pager between the overlays: sideways drags move between the pages; a tap on
// the play page reaches the play beneath.
class CommunityFeedCard::Pages : public QWidget {
public:
    explicit Pages(CommunityFeedCard* card)
        : QWidget(card)
        , m_card(card)
    {
        setObjectName(QStringLiteral("cardPages"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_pressedAt = event->position();
        m_fromProgress = m_card->m_videoProgress;
        m_dragging = false;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
            return;
        const double dx = event->position().x() - m_pressedAt->x();
        if (!m_dragging && std::abs(dx) < QApplication::startDragDistance())
            return;
        m_dragging = true;
        m_card->dragTo(m_fromProgress - dx / std::max(1, width()));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_pressedAt)
            return;
        const QPointF pressed = *m_pressedAt;
        m_pressedAt.reset();
        if (m_dragging) {
            m_card->goToPage(m_card->m_videoProgress >= 0.5 ? 1 : 0);
        } else if (m_card->m_currentPage == 0) {
            // A tap on the play page pauses or resumes the play beneath.
            if (StrategyPlayer* player = m_card->m_player->strategyPlayer()) {
                const QPointF at = player->mapFrom(this, pressed);
                QMouseEvent press(QEvent::MouseButtonPress, at, player->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(player, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, player->mapToGlobal(at),
                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(player, &release);
            }
        }
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // A sideways turn moves between the pages; an upright one goes on to the gallery.
        const QPoint delta = event->angleDelta();
        if (std::abs(delta.x()) <= std::abs(delta.y())) {
            event->ignore();
            return;
        }
        m_wheel += delta.x();
        if (std::abs(m_wheel) >= 60) {
            m_card->goToPage(m_wheel < 0 ? 1 : 0);
            m_wheel = 0;
        }
        event->accept();
    }

private:
    CommunityFeedCard* m_card;
    int m_wheel = 0;
    std::optional<QPointF> m_pressedAt;
    double m_fromProgress = 0;
    bool m_dragging = false;
};

CommunityFeedCard::CommunityFeedCard(state::ProviderContainer& container,
    routing::AppRouter* router, CommunityPostMetadata post, bool isActive, bool isAdjacent,
    QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_post(std::move(post))
    , m_active(isActive)
    , m_adjacent(isAdjacent)
{
    setObjectName(QStringLiteral("CommunityFeedCard"));
    setAccessibleName(m_post.title());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(CommunityParts::kFrameGround));
    setPalette(palette);
    m_player = new AnimationPlayerWidget(container, m_post.id(), m_post.activityId(), this);
    if (hasVideo()) {
        m_pages = new Pages(this);
        // Trim times in whole seconds, the remainder dropped.
        const auto seconds = [](std::optional<int64_t> ms) {
            return ms ? std::optional<int64_t>(*ms / 1000) : std::nullopt;
        };
        m_video = new CommunityVideoPlayerWidget(container, *m_post.videoUrl(), false,
            seconds(m_post.videoTrimStartMs()), seconds(m_post.videoTrimEndMs()), m_pages);
    }
    syncPlayers();
    buildTop();
    buildBottom();
    buildColumn();
    watch(postReactionsProvider(m_post.id()));
    watch(savedCommunityPostsProvider);
    rebuildNow();
}

void CommunityFeedCard::setFlags(bool isActive, bool isAdjacent)
{
    m_active = isActive;
    m_adjacent = isAdjacent;
    syncPlayers();
}

bool CommunityFeedCard::hasVideo() const
{
    return m_post.videoUrl() && !m_post.videoUrl()->isEmpty();
}

void CommunityFeedCard::syncPlayers()
{
    // The play runs only on the play page of the active card; the video only on its own page.
    m_player->setFlags(m_active && m_currentPage == 0, m_adjacent);
    if (m_video)
        m_video->setActive(m_active && m_currentPage == 1);
}

void CommunityFeedCard::setCurrentPage(int page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    syncPlayers();
    if (m_dots)
        m_dots->setCurrentPage(page);
    if (m_column)
        m_column->setVisible(page == 0);
}

void CommunityFeedCard::dragTo(double progress)
{
    if (!m_pages)
        return;
    m_pageTicker.cancel();
    m_videoProgress = std::clamp(progress, 0.0, 1.0);
    // The page in the centre of the pager is the page shown.
    setCurrentPage(m_videoProgress >= 0.5 ? 1 : 0);
    place();
}

void CommunityFeedCard::goToPage(int page)
{
    if (!m_pages)
        return;
    page = std::clamp(page, 0, 1);
    m_pageTicker.cancel();
    const double from = m_videoProgress;
    const double to = page;
    if (from == to)
        return;
    QPointer<CommunityFeedCard> self(this);
    m_pageTicker = Scheduler::current().startTicker([self, from, to](Scheduler::Microseconds at) {
        if (!self)
            return;
        const double t = std::min(1.0, double(at.count()) / 300'000.0);
        // Ease in and out.
        const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        self->m_videoProgress = from + (to - from) * eased;
        self->setCurrentPage(self->m_videoProgress >= 0.5 ? 1 : 0);
        self->place();
        if (t >= 1.0)
            self->m_pageTicker.cancel();
    });
}

void CommunityFeedCard::buildTop()
{
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("cardTop"));
    m_top->setStyleSheet(QStringLiteral("#cardTop { background: qlineargradient(x1:0, y1:0, x2:0,"
                                        " y2:1, stop:0 rgba(0,0,0,150), stop:1 rgba(0,0,0,0)); }"));
    auto* row = new QHBoxLayout(m_top);
    row->setContentsMargins(16, 12, 12, 20);
    row->setSpacing(8);
    auto* avatar = CommunityParts::plainLabel(
        CommunityParts::authorInitial(m_post.authorHandle(), m_post.authorDisplayName()), Qt::white,
        14, 700, m_top);
    avatar->setFixedSize(32, 32);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(
        QStringLiteral("color: white; background: rgba(255,255,255,64); border-radius: 16px;"));
    row->addWidget(avatar);
    auto* author = new QPushButton(CommunityParts::authorLabel(m_post), m_top);
    author->setObjectName(QStringLiteral("cardAuthor"));
    author->setFlat(true);
    author->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: 600;"
                                         " border: none; background: transparent;"
                                         " text-align: left; font-size: 14px; }"));
    const std::optional<QString> handle = m_post.authorHandle();
    if (handle && !handle->isEmpty()) {
        author->setCursor(Qt::PointingHandCursor);
        QObject::connect(author, &QPushButton::clicked, this, [this, handle] {
            if (m_router)
                (void)m_router->push(QStringLiteral("/community/profile/")
                    + QString::fromLatin1(QUrl::toPercentEncoding(*handle)));
        });
    } else {
        author->setEnabled(false);
    }
    row->addWidget(author, 1);
    if (ActivityLookup::hasInstance()) {
        if (const auto activity = ActivityLookup::instance().tryGet(m_post.activityId()))
            row->addWidget(pill(activity->displayName(), QColor(255, 255, 255, 50), m_top));
    }
    row->addWidget(m_post.contentType() == ContentType::exercise
            ? pill(text("community.exercise"), QColor(0xFFF57C00), m_top)
            : pill(text("community.strategy"), QColor(0xFF1E88E5), m_top));
    row->addWidget(new CommunityModerationMenu(container(), m_router,
        { .handle = m_post.authorHandle(),
            .authorId = m_post.authorId(),
            .postId = m_post.id(),
            .subject = m_post.title(),
            .iconColor = Qt::white,
            .onBlocked = {} },
        m_top));
}

void CommunityFeedCard::buildBottom()
{
    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("cardBottom"));
    m_bottom->setStyleSheet(QStringLiteral("#cardBottom { background: qlineargradient(x1:0, y1:1,"
                                           " x2:0, y2:0, stop:0 rgba(0,0,0,170),"
                                           " stop:1 rgba(0,0,0,0)); }"));
    auto* column = new QVBoxLayout(m_bottom);
    column->setContentsMargins(16, 28, 96, 18);
    column->setSpacing(6);
    if (hasVideo()) {
        QPointer<CommunityFeedCard> self(this);
        m_dots = new CommunityPageDots(
            [self](int page) {
                if (self)
                    self->goToPage(page);
            },
            m_bottom);
        column->addWidget(m_dots, 0, Qt::AlignHCenter);
    }
    if (m_post.isQuickReaction()) {
        const QString badge = m_post.eventTag() && !m_post.eventTag()->isEmpty()
            ? *m_post.eventTag()
            : text("community.quickReaction");
        auto* label = pill(badge, QColor(0xFFFFA000), m_bottom);
        column->addWidget(label, 0, Qt::AlignLeft);
    }
    auto* title = CommunityParts::plainLabel(m_post.title(), Qt::white, 18, 700, m_bottom);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(title);
    if (!m_post.tacticalContext().isEmpty()) {
        auto* context
            = CommunityParts::plainLabel(QString(), QColor(255, 255, 255, 210), 13, 400, m_bottom);
        context->setText(
            context->fontMetrics().elidedText(m_post.tacticalContext(), Qt::ElideRight, 520));
        column->addWidget(context);
    }
    if (!m_post.tags().isEmpty()) {
        QStringList shown;
        for (const QString& tag : m_post.tags().mid(0, 3))
            shown << QStringLiteral("#") + tag;
        column->addWidget(CommunityParts::plainLabel(
            shown.join(QLatin1Char(' ')), QColor(255, 255, 255, 200), 13, 500, m_bottom));
    }
    m_fireChip = new QPushButton(m_bottom);
    m_fireChip->setObjectName(QStringLiteral("fireChip"));
    m_fireChip->setCursor(Qt::PointingHandCursor);
    m_fireChip->setIconSize(QSize(16, 16));
    QObject::connect(m_fireChip, &QPushButton::clicked, this, [this] {
        // The chip shows no message, not even a refusal (the column's button does).
        container()
            .notifier(postReactionsProvider(m_post.id()))
            ->toggleReaction()
            .then([](const Task<ReactionToggleResult>& done) { (void)done.error(); });
    });
    column->addWidget(m_fireChip, 0, Qt::AlignLeft);
}

void CommunityFeedCard::buildColumn()
{
    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_fireButton = actionButton(Icons::flame, QStringLiteral("0"), m_column);
    QObject::connect(m_fireButton, &QToolButton::clicked, this,
        [this] { CommunityParts::detach(toggleFire()); });
    m_shareButton
        = actionButton(Icons::share, CommunityParts::formatCount(m_post.shareCount()), m_column);
    m_shareButton->setToolTip(text("general.share"));
    m_shareButton->setAccessibleName(text("general.share"));
    QObject::connect(
        m_shareButton, &QToolButton::clicked, this, [this] { CommunityParts::detach(share()); });
    m_saveButton = actionButton(Icons::bookmarkOutline, text("community.save"), m_column);
    QObject::connect(m_saveButton, &QToolButton::clicked, this,
        [this] { CommunityParts::detach(isSaved() ? removeFromPlaybook() : importToPlaybook()); });
    auto* open = actionButton(Icons::openInNew, text("community.open"), m_column);
    QObject::connect(
        open, &QToolButton::clicked, this, [this] { CommunityParts::detach(openInEditor()); });
    m_pathsButton = actionButton(Icons::route, text("community.paths"), m_column);
    QObject::connect(m_pathsButton, &QToolButton::clicked, this, [this] { togglePaths(); });
    m_viewsButton
        = actionButton(Icons::eye, CommunityParts::formatCount(m_post.viewCount()), m_column);
    m_viewsButton->setCursor(Qt::ArrowCursor);
    m_viewsButton->setAccessibleName(m_viewsButton->text());
    for (QToolButton* button :
        { m_fireButton, m_shareButton, m_saveButton, open, m_pathsButton, m_viewsButton })
        column->addWidget(button, 0, Qt::AlignHCenter);
}

bool CommunityFeedCard::isSaved() const
{
    const auto saved = container().read(savedCommunityPostsProvider);
    return saved.hasValue() && saved.value()->contains(m_post.id());
}

void CommunityFeedCard::rebuild()
{
    const PostReactionsState reactions = container().read(postReactionsProvider(m_post.id()));
    const int64_t fire = reactions.counts.valueOr(QStringLiteral("fire"), 0);
    const bool reacted = reactions.userReaction == ReactionType::fire;
    m_fireButton->setText(CommunityParts::formatCount(fire));
    m_fireButton->setAccessibleName(m_fireButton->text());
    setHighlight(m_fireButton, Icons::flame,
        reacted ? std::optional<QColor>(QColor::fromRgba(fireColor)) : std::nullopt);
    // The chip falls back to the post's own counts while the holder has none.
    const int64_t chipCount = reactions.counts.isEmpty()
        ? m_post.reactionCounts().valueOr(QStringLiteral("fire"), 0)
        : fire;
    m_fireChip->setVisible(true);
    m_fireChip->setText(QString::number(chipCount));
    m_fireChip->setIcon(CommunityParts::glyphIcon(
        Icons::flame, reacted ? QColor::fromRgba(fireColor) : Qt::white, 16));
    m_fireChip->setStyleSheet(QStringLiteral("QPushButton { color: white; border-radius: 12px;"
                                             " padding: 3px 10px; background: %1; }")
                                  .arg(reacted ? QStringLiteral("rgba(255,109,0,90)")
                                               : QStringLiteral("rgba(255,255,255,40)")));
    const bool saved = isSaved();
    m_saveButton->setText(saved ? text("community.saved") : text("community.save"));
    m_saveButton->setIcon(
        CommunityParts::glyphIcon(saved ? Icons::bookmark : Icons::bookmarkOutline, Qt::white, 28));
    setHighlight(m_pathsButton, Icons::route,
        m_showPaths ? std::optional<QColor>(QColor::fromRgba(pathsColor)) : std::nullopt);
}

void CommunityFeedCard::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    place();
}

void CommunityFeedCard::place()
{
    const int w = width();
    const int h = height();
    // The play slides out to the left as the pager moves to the video.
    m_player->setGeometry(int(std::lround(-w * m_videoProgress)), 0, w, h);
    const int topHeight = m_top->sizeHint().height();
    m_top->setGeometry(0, 0, w, topHeight);
    const int bottomHeight = std::min(h, m_bottom->sizeHint().height());
    m_bottom->setGeometry(0, h - bottomHeight, w, bottomHeight);
    if (m_pages) {
        // The band between the overlays, 8 clear of each.
        const int top = topHeight + 8;
        const int band = std::max(0, std::min(h, h - bottomHeight - 8 - top));
        m_pages->setGeometry(0, top, w, band);
        m_video->setGeometry(int(std::lround(w * (1 - m_videoProgress))), 0, w, band);
        m_pages->raise();
        m_top->raise();
        m_bottom->raise();
    }
    const QSize column = m_column->sizeHint();
    m_column->setGeometry(w - 8 - column.width(), std::max(topHeight, h - 80 - column.height()),
        column.width(), column.height());
    m_column->raise();
}

void CommunityFeedCard::togglePaths()
{
    m_showPaths = !m_showPaths;
    m_player->setShowPaths(m_showPaths);
    rebuildNow();
}

Task<void> CommunityFeedCard::toggleFire()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    const ReactionToggleResult result
        = co_await container().notifier(postReactionsProvider(m_post.id()))->toggleReaction();
    if (result == ReactionToggleResult::refused && shown)
        snack.show(AppSnackKind::warning, text("community.moderation.reactionRefused"));
}

Task<void> CommunityFeedCard::share()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    const CommunityPostMetadata post = m_post;
    const QString postId = post.id();
    state::ProviderContainer& held = container();
    std::optional<QString> clip = readyClipOf(held, postId);
    if (!clip) {
        if (!shown)
            co_return;
        QPointer<QWidget> overlay = new ShareLoadingOverlay(window());
        try {
            Task<std::optional<CommunityPost>> reading = fullPost(held, postId);
            const std::optional<CommunityPost> full = co_await reading;
            if (full) {
                const Strategy play = playOf(*full);
                Task<void> making = held.notifier(sharePreviewCacheProvider)
                                        ->generateIfNeeded(post, postId, play);
                co_await making;
                clip = readyClipOf(held, postId);
            }
        } catch (...) {
            // A clip that cannot be made falls back to the thumbnail, then to the text.
            clip.reset();
        }
        delete overlay.data();
    }
    std::optional<QString> image;
    if (!clip && post.thumbnailUrl() && !post.thumbnailUrl()->isEmpty()
        && SupabaseClientService::isInitialized()) {
        Task<std::optional<QString>> fetching
            = ShareThumbnail::download(SupabaseClientService::instance().client(),
                *post.thumbnailUrl(), postId, QDir::tempPath());
        image = co_await fetching;
    }
    if (!shown)
        co_return;
    try {
        const auto port = held.read(communitySharePortProvider);
        co_await port->sharePost(post, clip, image);
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                text("community.failedToShare",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
        co_return;
    }
    bumpPostShareCount(held, postId);
}

Task<void> CommunityFeedCard::importToPlaybook()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = container();
    try {
        const std::shared_ptr<StorageRepository> storage
            = co_await held.readFuture(roleAwareStorageRepositoryProvider);
        const std::optional<CommunityPost> full = co_await fullPost(held, m_post.id());
        if (!full) {
            if (shown)
                snack.show(AppSnackKind::info, text("community.postNotAvailable"));
            co_return;
        }
        const Strategy play = playOf(*full);
        const DateTime now = DateTime::now();
        const Strategy copy = play.copyWith({ .id = IdUtils::generateStrategyId(),
            .name = full->title(),
            .createdAt = now,
            .modifiedAt = now,
            .metadata
            = JsonMap(withEntries(play.metadata(), { { "community_post_id", full->id() } })) });
        co_await storage->strategies().createStrategy(copy);
        held.invalidate(strategiesMetadataCacheProvider);
        if (shown)
            snack.show(AppSnackKind::info, text("community.savedToPlaybook"));
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                text("community.failedToSave",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
    }
}

Task<void> CommunityFeedCard::removeFromPlaybook()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = container();
    try {
        const auto entries = co_await held.readFuture(strategiesMetadataCacheProvider);
        std::optional<QString> found;
        for (const auto& entry : entries) {
            const Json& metadata = entry.metadata().json();
            const auto it = metadata.find("community_post_id");
            if (!entry.deletedAt() && it != metadata.end() && it->is_string()
                && QString::fromStdString(it->get<std::string>()) == m_post.id()) {
                found = entry.id();
                break;
            }
        }
        if (!found)
            co_return;
        const std::shared_ptr<StorageRepository> storage
            = co_await held.readFuture(roleAwareStorageRepositoryProvider);
        co_await storage->strategies().deleteStrategy(*found);
        held.invalidate(strategiesMetadataCacheProvider);
        if (shown)
            snack.show(AppSnackKind::info, text("community.removedFromPlaybook"));
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                text("community.failedToRemove",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
    }
}

Task<void> CommunityFeedCard::openInEditor()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    try {
        const std::optional<CommunityPost> full = co_await fullPost(container(), m_post.id());
        if (!full) {
            if (shown)
                snack.show(AppSnackKind::info, text("community.postNotAvailable"));
            co_return;
        }
        const Strategy play = playOf(*full);
        const Strategy copy = play.copyWith({ .name = m_post.title(),
            .metadata = JsonMap(withEntries(play.metadata(),
                { { "community_post_id", m_post.id() },
                    { "community_post_title", m_post.title() } })) });
        if (shown && m_router)
            (void)m_router->push(QStringLiteral("/strategy-editor"), std::any(copy));
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                text("community.failedToOpen",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
    }
}

} // namespace velmora
