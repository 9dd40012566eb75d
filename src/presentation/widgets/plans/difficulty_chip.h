#pragma once

#include "domain/planning/plan_sides.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>

namespace velmora {

struct ColorScheme;

// The fill and text colours of a difficulty's chip in a scheme: easy bands secondary, medium
// primary, hard bands tertiary.
std::pair<QColor, QColor> difficultyChipColours(DifficultyBand band, const ColorScheme& scheme);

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
