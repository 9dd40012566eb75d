#pragma once

#include "domain/planning/plan_sides.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>

namespace velmora {

struct AppTheme;

// The fill and text colours of a difficulty's chip in a theme: the container colours of the
// secondary for easy bands, the primary for medium, the tertiary for hard bands.
std::pair<QColor, QColor> difficultyChipColours(DifficultyBand band, const AppTheme& theme);

// A rounded chip naming a difficulty's band in its colours. UI thread.
class DifficultyChip : public QWidget {
public:
    explicit DifficultyChip(int64_t difficulty, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    DifficultyBand m_band;
    QString m_text;
};

} // namespace velmora
