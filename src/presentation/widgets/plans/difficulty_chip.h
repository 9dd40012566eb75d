#pragma once

#include "domain/planning/plan_sides.h"
#include "presentation/theme/tones.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>

namespace velmora {

struct AppTheme;

// The colours of a difficulty's chip in a theme drawn on `ground`: the container of the
// secondary for easy bands, the primary for medium, the tertiary for hard bands.
ContainerColours difficultyChipColours(
    DifficultyBand band, const AppTheme& theme, const QColor& ground);

// A rounded chip naming a difficulty's band in its colours, on `ground` (the card or page it
// stands on). UI thread.
class DifficultyChip : public QWidget {
public:
    DifficultyChip(int64_t difficulty, const QColor& ground, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    DifficultyBand m_band;
    QColor m_ground;
    QString m_text;
};

} // namespace velmora
