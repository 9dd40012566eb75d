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

std::pair<QColor, QColor> difficultyChipColours(DifficultyBand band, const AppTheme& theme)
{
    // The band's container colours: its accent tinted over the surface, the ink readable on it.
    const ColorScheme& scheme = theme.scheme;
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
    const QColor ground = Tones::container(accent, theme.baseSurface);
    return { ground, Tones::onContainer(accent, ground) };
}

DifficultyChip::DifficultyChip(int64_t difficulty, QWidget* parent)
    : QWidget(parent)
    , m_band(difficultyBand(difficulty))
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
    const QFontMetrics metrics(textFont());
    return { metrics.horizontalAdvance(m_text) + 2 * kDifficultyInsetX,
        metrics.height() + 2 * kDifficultyInsetY };
}

void DifficultyChip::paintEvent(QPaintEvent*)
{
    const auto [fill, ink] = difficultyChipColours(m_band, currentTheme());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setFont(textFont());
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

} // namespace velmora
