/*
 * Turns a difficulty into its band once, at construction, and paints the band's label on a rounded
 * chip. The colours are worked out at each paint from the current theme and the stored ground, so
 * a new theme shows at the next repaint. The size hint and the paint take their font from one
 * method; if they differed, the text might not fit the chip measured for it.
 */
#include "presentation/widgets/plans/difficulty_chip.h"

#include "domain/planning/plan_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"

#include <QFontMetrics>
#include <QPainter>

namespace velmora {

namespace {
constexpr int kDifficultyInsetX = 8;
constexpr int kDifficultyInsetY = 3;
} // namespace

ContainerColours difficultyChipColours(
    DifficultyBand band, const AppTheme& theme, const QColor& ground)
{
    const ColorScheme& scheme = theme.scheme;
    // The hard bands keep this starting value: their cases below only break.
    QColor accent = scheme.tertiary;
    switch (band) {
    case DifficultyBand::veryEasy:
    case DifficultyBand::easy:
        accent = scheme.secondary;
        break;
    case DifficultyBand::medium:
        accent = scheme.primary;
        break;
    case DifficultyBand::hard:
    case DifficultyBand::veryHard:
        break;
    }
    return Tones::containerOn(accent, ground);
}

DifficultyChip::DifficultyChip(int64_t difficulty, const QColor& ground, QWidget* parent)
    : QWidget(parent)
    , m_band(difficultyBand(difficulty))
    , m_ground(ground)
    , m_text(DifficultyBandLabel::label(m_band))
{
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont DifficultyChip::textFont() const
{
    return currentTheme().texts.labelSmall.font();
}

QSize DifficultyChip::sizeHint() const
{
    // A label 40 wide and 14 high asks for 40 + 2 * 8 = 56 by 14 + 2 * 3 = 20.
    const QFontMetrics metrics(textFont());
    return { metrics.horizontalAdvance(m_text) + 2 * kDifficultyInsetX,
        metrics.height() + 2 * kDifficultyInsetY };
}

void DifficultyChip::paintEvent(QPaintEvent*)
{
    const ContainerColours colours = difficultyChipColours(m_band, currentTheme(), m_ground);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colours.outline ? QPen(*colours.outline, 1) : QPen(Qt::NoPen));
    painter.setBrush(colours.fill);
    // An outline is stroked on the pixels inside the edge.
    const double inset = colours.outline ? 0.5 : 0.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
    painter.setFont(textFont());
    painter.setPen(colours.ink);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

} // namespace velmora
