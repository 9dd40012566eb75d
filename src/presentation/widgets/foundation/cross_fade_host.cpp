#include "presentation/widgets/foundation/cross_fade_host.h"

#include "core/animation/curves.h"
#include "presentation/theme/theme_host.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace velmora {

CrossFadeHost::CrossFadeHost(QWidget* parent)
    : CrossFadeHost(parent, Style {})
{
}

CrossFadeHost::CrossFadeHost(QWidget* parent, Style style)
    : QWidget(parent)
    , m_style(style)
{
    if (m_style.followHeight)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tick = m_fade.addListener([this] { step(); });
    m_done = m_fade.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::completed)
            finish();
    });
}

void CrossFadeHost::setContent(QWidget* content, bool fade)
{
    m_fade.stop();
    // A fade cut short leaves the height where it had come to.
    m_fromHeight = m_style.followHeight ? height() : 0;
    finish();
    QWidget* old = m_content;
    const bool animate = fade && old && old->isVisible() && isVisible() && !size().isEmpty()
        && ThemeContext::motion(currentTheme()).apply(kDuration).count() > 0;
    if (animate) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("crossFadeOutgoing"));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture->setPixmap(old->grab());
        picture->setGeometry(m_style.followHeight ? old->geometry() : rect());
        picture->setGraphicsEffect(new QGraphicsOpacityEffect(picture));
        m_outgoing = picture;
    }
    if (old) {
        old->hide();
        old->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        if (animate)
            content->setGraphicsEffect(new QGraphicsOpacityEffect(content));
        // Placed before it shows: shown unplaced, it would first be sized to its own hint (for a
        // wrapped rich text, a search over widths), only to be placed at once.
        place();
        content->show();
    }
    if (m_outgoing)
        m_outgoing->raise();
    if (animate) {
        m_fade.reset();
        step();
        m_fade.forward();
    } else {
        place();
    }
}

double CrossFadeHost::outgoingOpacity() const
{
    if (!m_outgoing)
        return 0.0;
    const double t = m_fade.value();
    return m_style.staggered ? 1.0 - Curves::easeOutCubic.transform(std::min(1.0, 2 * t))
                             : 1.0 - Curves::easeIn.transform(t);
}

double CrossFadeHost::incomingOpacity() const
{
    if (!m_content)
        return 0.0;
    // Without an old picture the content stands.
    if (!m_outgoing)
        return 1.0;
    const double t = m_fade.value();
    return m_style.staggered ? Curves::easeOutCubic.transform(std::max(0.0, 2 * t - 1))
                             : Curves::easeOut.transform(t);
}

int CrossFadeHost::contentHeight() const
{
    if (!m_content)
        return 0;
    // Before it has a width, a wrapping content's own hint is nearer than its height at zero.
    return m_content->hasHeightForWidth() && width() > 0 ? m_content->heightForWidth(width())
                                                         : m_content->sizeHint().height();
}

QSize CrossFadeHost::sizeHint() const
{
    if (!m_style.followHeight)
        return QWidget::sizeHint();
    const int full = contentHeight();
    const int width = m_content ? m_content->sizeHint().width() : 0;
    if (!m_outgoing)
        return { width, full };
    const double t = Curves::easeOutCubic.transform(m_fade.value());
    return { width, int(std::lround(m_fromHeight + (full - m_fromHeight) * t)) };
}

QSize CrossFadeHost::minimumSizeHint() const
{
    return m_style.followHeight ? sizeHint() : QWidget::minimumSizeHint();
}

void CrossFadeHost::place()
{
    if (m_content)
        m_content->setGeometry(0, 0, width(), m_style.followHeight ? contentHeight() : height());
    if (m_outgoing && !m_style.followHeight)
        m_outgoing->setGeometry(rect());
    if (m_style.followHeight) {
        const int wanted = sizeHint().height();
        if (wanted != height() || minimumHeight() != wanted)
            setFixedHeight(wanted);
    }
}

void CrossFadeHost::step()
{
    if (m_outgoing) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_outgoing->graphicsEffect()))
            effect->setOpacity(outgoingOpacity());
    }
    if (m_content) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()))
            effect->setOpacity(incomingOpacity());
    }
    place();
}

void CrossFadeHost::finish()
{
    const bool faded = m_outgoing
        || (m_content && qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()));
    if (m_outgoing)
        delete m_outgoing.data();
    // Painted straight again: an effect renders the whole view through a picture.
    if (m_content && qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()))
        m_content->setGraphicsEffect(nullptr);
    place();
    // The last faded frame stays on a display without a compositor until the whole host is
    // painted again: dropping the effect and the old picture repaints only part of it.
    if (faded)
        update();
}

bool CrossFadeHost::event(QEvent* event)
{
    // A content whose size hint changed asks its parent, which has no layout, to lay it out.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void CrossFadeHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace velmora
