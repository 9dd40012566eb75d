/*
 * Shows a tappable strip while sync is locked and takes up no height otherwise. rebuild() watches
 * the auth state and puts a Body into the collapsing slot or takes it out; the slot's height
 * reports then drive the height of the whole widget. Body only measures and paints, asking its
 * owner for colours, insets and wrapped lines, while clicks are handled by the outer widget.
 * Measuring and painting both go through lines(), so the height reserved matches the text drawn.
 */
#include "presentation/widgets/sync/sync_locked_banner.h"

#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/collapsing_slot.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/sync_unlock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kBannerIcon = 20;
constexpr int kBannerPadding = 12;
constexpr int kBannerGap = 12;

QString lockedText()
{
    return browserText("auth.syncPausedTapToUnlock");
}

// Prefers the theme's own warning colour, then tertiary, then secondary. The first two are tested
// for validity; the last is returned as it is.
QColor warningAccent(const AppTheme& theme)
{
    if (theme.semantic && theme.semantic->warning.isValid())
        return theme.semantic->warning;
    if (theme.scheme.tertiary.isValid())
        return theme.scheme.tertiary;
    return theme.scheme.secondary;
}

} // namespace

// The banner itself, painted inside the outer insets; the pointer goes to the outer widget.
class SyncLockedBanner::Body : public QWidget {
public:
    // Keeps a reference to the banner, so it must not outlive it; rebuild() hands each Body to the
    // slot, which is a child of that banner.
    explicit Body(const SyncLockedBanner& owner)
        : m_owner(owner)
    {
        setObjectName(QStringLiteral("sync-locked-banner-body"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect bannerRect() const { return rect().marginsRemoved(m_owner.insets()); }
    const SyncLockedBanner& m_owner;
};

SyncLockedBanner::SyncLockedBanner(state::ProviderContainer& container, routing::AppRouter* router,
    QMargins insets, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_insets(insets)
{
    setObjectName(QStringLiteral("sync-locked-banner"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_slot = new CollapsingSlot(this);
    // As high as the slot is while the banner grows and shrinks in it: none when it is gone.
    m_slot->onHeightChanged([this](int height) { setFixedHeight(height); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slot);
    // Has to come last: rebuild() already uses m_slot.
    rebuild();
}

QColor SyncLockedBanner::surfaceColor() const
{
    const AppTheme& theme = currentTheme();
    return Tones::containerOn(warningAccent(theme), theme.scaffoldBackground).fill;
}

QColor SyncLockedBanner::iconColor() const
{
    return Tones::onContainer(warningAccent(currentTheme()), surfaceColor(), 3.0);
}

// Wraps the text into at most two lines for `width`. A text that fits gives one entry; otherwise
// the first entry is the first wrapped line, trimmed of the space at the break, and the second is
// everything after it, elided if too long.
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

QSize SyncLockedBanner::sizeHint() const
{
    return m_slot->sizeHint();
}

QSize SyncLockedBanner::Body::sizeHint() const
{
    const QMargins insets = m_owner.insets();
    // A widget not yet laid out may be very narrow, so at least 200 is assumed. Without insets, a
    // width of 400 leaves 400 - 24 - 64 = 312 for the text; with a line spacing of 20, one line
    // gives a height of 44 and two lines give 64.
    const int width = std::max(200, this->width()) - insets.left() - insets.right();
    const int textWidth = width - 2 * kBannerPadding - 2 * (kBannerIcon + kBannerGap);
    const QFontMetrics metrics(currentTheme().texts.bodyMedium.font());
    const int textHeight
        = int(m_owner.lines(std::max(40, textWidth)).size()) * metrics.lineSpacing();
    const int height = std::max(kBannerIcon, textHeight) + 2 * kBannerPadding;
    return QSize(width + insets.left() + insets.right(), height + insets.top() + insets.bottom());
}

void SyncLockedBanner::rebuild()
{
    // Drops the earlier watches first, so that repeated rebuilds do not pile them up.
    unwatchAll();
    const state::AsyncValue<AuthState> auth = watch(authProvider);
    // While the auth state has no value yet, isSyncLocked() is asked with nullopt.
    const bool locked = isSyncLocked(auth.hasValue() ? std::optional(*auth.value()) : std::nullopt);
    setToolTip(locked ? lockedText() : QString());
    // The slot is touched only when the lock state changes or a locked banner still lacks its
    // body, so other auth updates leave the present body in place.
    if (locked != m_locked || (locked && !m_slot->child()))
        m_slot->setChild(locked ? new Body(*this) : nullptr);
    m_locked = locked;
    setFixedHeight(m_slot->sizeHint().height());
    updateGeometry();
}

void SyncLockedBanner::Body::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect banner = bannerRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_owner.surfaceColor());
    painter.drawRoundedRect(QRectF(banner), 12, 12);
    const QRect inner
        = banner.adjusted(kBannerPadding, kBannerPadding, -kBannerPadding, -kBannerPadding);
    painter.setFont(iconFont(kBannerIcon));
    painter.setPen(m_owner.iconColor());
    painter.drawText(QRect(inner.left(), inner.top(), kBannerIcon, inner.height()), Qt::AlignCenter,
        glyphText(ShellIcons::cloudOff));
    painter.drawText(QRect(inner.right() - kBannerIcon, inner.top(), kBannerIcon, inner.height()),
        Qt::AlignCenter, glyphText(ShellIcons::lock));
    // Leaves out icon and gap on both sides, the same deduction as in sizeHint(), so the text
    // wraps here as it was measured.
    const QRect textRect
        = inner.adjusted(kBannerIcon + kBannerGap, 0, -(kBannerIcon + kBannerGap), 0);
    const AppTheme& theme = currentTheme();
    painter.setFont(theme.texts.bodyMedium.font());
    painter.setPen(Tones::onContainer(theme.scheme.onSurface, m_owner.surfaceColor()));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        m_owner.lines(textRect.width()).join(QLatin1Char('\n')));
}

void SyncLockedBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Taps on the insets are ignored, since nothing is painted there. m_locked is already false
    // while an unlocked banner is still shrinking, so a late tap does nothing.
    if (!m_locked || event->button() != Qt::LeftButton
        || !rect().marginsRemoved(m_insets).contains(event->position().toPoint()))
        return;
    m_lastUnlock = unlockSync(this, m_router, true);
}

} // namespace velmora
