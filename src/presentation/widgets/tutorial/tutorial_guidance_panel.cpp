#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

TutorialGuidancePanel::TutorialGuidancePanel(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("tutorial_guidance_panel"));
    // The card holds no controls: the pointer reaches what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(6);
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(texts.titleMedium.font());
    m_title->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setFont(texts.bodyMedium.font());
    m_text->setWordWrap(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
    m_title->setPalette(palette);
    m_text->setPalette(palette);
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addStretch(1);
}

void TutorialGuidancePanel::setStep(const TutorialStepDefinition* step)
{
    if (!step) {
        m_title->clear();
        m_text->clear();
        return;
    }
    m_title->setText(step->title);
    m_title->setVisible(!step->title.isEmpty());
    m_text->setText(step->text);
    m_text->setVisible(!step->text.isEmpty());
}

int TutorialGuidancePanel::naturalHeight(int width) const
{
    return layout()->hasHeightForWidth() ? layout()->heightForWidth(width)
                                         : layout()->sizeHint().height();
}

void TutorialGuidancePanel::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    painter.fillPath(card, theme.baseSurface);
    painter.setPen(QPen(theme.scheme.primary, 2));
    painter.drawPath(card);
}

} // namespace velmora
