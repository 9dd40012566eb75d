#include "presentation/widgets/sync/sync_locked_banner.h"

#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/sync_unlock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace velmora {

namespace {

constexpr int kBannerIcon = 20;
constexpr int kBannerPadding = 12;
constexpr int kBannerGap = 12;

QString lockedText()
{
    return browserText("auth.syncPausedTapToUnlock");
}

QColor warningAccent(const AppTheme& theme)
{
    if (theme.semantic && theme.semantic->warning.isValid())
        return theme.semantic->warning;
    if (theme.scheme.tertiary.isValid())
        return theme.scheme.tertiary;
    return theme.scheme.secondary;
}

} // namespace

SyncLockedBanner::SyncLockedBanner(state::ProviderContainer& container, routing::AppRouter* router,
    QMargins insets, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_insets(insets)
{
    setObjectName(QStringLiteral("sync-locked-banner"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild();
}

QColor SyncLockedBanner::surfaceColor() const
{
    const AppTheme& theme = currentTheme();
    return Tones::container(warningAccent(theme), theme.baseSurface);
}

QColor SyncLockedBanner::iconColor() const
{
    return Tones::onContainer(warningAccent(currentTheme()), surfaceColor(), 3.0);
}

QStringList SyncLockedBanner::lines(int width) const
{
    const QFont font = currentTheme().texts.bodyMedium.font();
    const QFontMetrics metrics(font);
    QTextLayout layout(lockedText(), font);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (out.size() == 1) {
            // The second line takes the rest of the text, cut to fit.
            out.append(
                metrics.elidedText(lockedText().mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        out.append(lockedText().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QRect SyncLockedBanner::bannerRect() const
{
    return rect().marginsRemoved(m_insets);
}

QSize SyncLockedBanner::sizeHint() const
{
    if (!m_locked)
        return QSize(0, 0);
    const int width = std::max(200, this->width()) - m_insets.left() - m_insets.right();
    const int textWidth = width - 2 * kBannerPadding - 2 * (kBannerIcon + kBannerGap);
    const QFontMetrics metrics(currentTheme().texts.bodyMedium.font());
    const int textHeight = int(lines(std::max(40, textWidth)).size()) * metrics.lineSpacing();
    const int height = std::max(kBannerIcon, textHeight) + 2 * kBannerPadding;
    return QSize(
        width + m_insets.left() + m_insets.right(), height + m_insets.top() + m_insets.bottom());
}

void SyncLockedBanner::rebuild()
{
    unwatchAll();
    const state::AsyncValue<AuthState> auth = watch(authProvider);
    m_locked = isSyncLocked(auth.hasValue() ? std::optional(*auth.value()) : std::nullopt);
    setToolTip(m_locked ? lockedText() : QString());
    setVisible(m_locked);
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

void SyncLockedBanner::paintEvent(QPaintEvent*)
{
    if (!m_locked)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect banner = bannerRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(surfaceColor());
    painter.drawRoundedRect(QRectF(banner), 12, 12);
    const QRect inner
        = banner.adjusted(kBannerPadding, kBannerPadding, -kBannerPadding, -kBannerPadding);
    painter.setFont(iconFont(kBannerIcon));
    painter.setPen(iconColor());
    painter.drawText(QRect(inner.left(), inner.top(), kBannerIcon, inner.height()), Qt::AlignCenter,
        glyphText(ShellIcons::cloudOff));
    painter.drawText(QRect(inner.right() - kBannerIcon, inner.top(), kBannerIcon, inner.height()),
        Qt::AlignCenter, glyphText(ShellIcons::lock));
    const QRect textRect
        = inner.adjusted(kBannerIcon + kBannerGap, 0, -(kBannerIcon + kBannerGap), 0);
    const AppTheme& theme = currentTheme();
    painter.setFont(theme.texts.bodyMedium.font());
    painter.setPen(Tones::onContainer(theme.scheme.onSurface, surfaceColor()));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        lines(textRect.width()).join(QLatin1Char('\n')));
}

void SyncLockedBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_locked || event->button() != Qt::LeftButton
        || !bannerRect().contains(event->position().toPoint()))
        return;
    m_lastUnlock = unlockSync(this, m_router, true);
}

} // namespace velmora
