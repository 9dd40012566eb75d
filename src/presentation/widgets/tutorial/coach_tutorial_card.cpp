#include "presentation/widgets/tutorial/coach_tutorial_card.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/sized_controls.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

CoachTutorialCard::CoachTutorialCard(QString title, char32_t icon, int completed, int total,
    std::function<void()> onOpen, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_completed(completed)
    , m_total(total)
    , m_onOpen(std::move(onOpen))
{
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    const QColor accent = theme.accent();
    const QColor onSurface = theme.scheme.onSurface;
    setObjectName(QStringLiteral("coach-tutorial-card"));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 8, 16);
    outer->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* glyph = new IconLabel(icon, 18, this);
    glyph->setColor(card_style::onAccentContainer());
    top->addWidget(glyph, 0, Qt::AlignVCenter);
    QLabel* eyebrow = card_style::plainLabel(this, QStringLiteral("coach-tutorial-eyebrow"), false);
    eyebrow->setText(eyebrowText());
    QFont eyebrowFont = texts.labelSmall.font();
    eyebrowFont.setWeight(QFont::Bold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    eyebrow->setFont(eyebrowFont);
    eyebrow->setStyleSheet(
        QStringLiteral("color: %1;").arg(card_style::onAccentContainer().name(QColor::HexArgb)));
    top->addWidget(eyebrow, 1, Qt::AlignVCenter);
    auto* close
        = card_style::keyedButton(this, QStringLiteral("coach-tutorial-dismiss"), QString());
    close->setToolTip(IKnowThisLink::labelFor(completed));
    close->setAccessibleName(IKnowThisLink::labelFor(completed));
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                        "border-radius: 16px; }"
                                        "QPushButton:hover { background: %1; }")
                             .arg(card_style::faded(onSurface, 0.08).name(QColor::HexArgb)));
    keepIconButtonSize(close, 32);
    auto* closeIcon = new IconLabel(ShellIcons::close, 18, close);
    closeIcon->setColor(card_style::faded(onSurface, 0.7));
    closeIcon->move(7, 7);
    top->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(top);

    QLabel* heading = card_style::plainLabel(this, QStringLiteral("coach-tutorial-title"));
    heading->setText(title);
    QFont titleFont = texts.titleMedium.font();
    titleFont.setWeight(QFont::DemiBold);
    heading->setFont(titleFont);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(onSurface.name(QColor::HexArgb)));
    outer->addWidget(linesLabelLike(heading, 2));

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 8, 0);
    auto* open = card_style::keyedButton(this, QStringLiteral("coach-tutorial-open"),
        editorText(completed == 0 ? "home.learn.startCta" : "home.learn.continueCta"));
    open->setProperty("buttonKind", QStringLiteral("filled"));
    open->setStyleSheet(card_style::filledButtonSheet(accent, card_style::onAccent()));
    actions->addWidget(open, 0, Qt::AlignLeft);
    actions->addStretch(1);
    outer->addLayout(actions);

    QObject::connect(open, &QPushButton::clicked, this, [this] {
        if (m_onOpen)
            m_onOpen();
    });
    QObject::connect(close, &QPushButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
}

QString CoachTutorialCard::eyebrowText() const
{
    const QString text = m_completed == 0
        ? editorText("home.learn.learnEyebrow")
        : editorText("home.learn.lessonOf",
            { { "n", QString::number(m_completed + 1) }, { "total", QString::number(m_total) } });
    return text.toUpper();
}

void CoachTutorialCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = SchemeAccentX::accentContainer(currentTheme().scheme);
    if (paintContrastCard(painter, QRectF(rect()), fill, 12))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

void CoachTutorialCard::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CoachTutorialCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap && m_onOpen)
        m_onOpen();
}

IKnowThisLink::IKnowThisLink(std::function<void()> onPressed, int completed, QWidget* parent)
    : QPushButton(labelFor(completed), parent)
{
    setObjectName(QStringLiteral("i-know-this-link"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    // It stands on the home cards.
    setProperty("buttonKind", QStringLiteral("text"));
    setStyleSheet(card_style::textButtonSheet(card_style::accentOn(currentTheme().baseSurface)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

QString IKnowThisLink::labelFor(int completed)
{
    return editorText(completed == 0 ? "home.player.iKnowThis" : "home.learn.skipRemaining");
}

Task<void> dismissTutorialsWithUndo(
    QWidget* context, std::function<Task<void>()> restore, std::function<Task<void>()> hide)
{
    Task<bool> answer
        = showUndoSnackBar(context, editorText("home.learn.hidden"), editorText("general.undo"));
    if (hide)
        co_await hide();
    const bool stands = co_await answer;
    if (!stands && restore)
        co_await restore();
}

} // namespace velmora
