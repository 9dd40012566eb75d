#pragma once

#include "core/ordered_map.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// A ball linked to a turned player: carried round the player like a hand on a clock.
struct TurnRider {
    QString id;
    QPointF pivot; // the player's position at the start, field-normalised
    QPointF linkOffset; // the ball's offset from the player at the start
    double startFacing = 0.0;
    friend bool operator==(const TurnRider&, const TurnRider&) = default;
};

struct TurnedRider {
    QString id;
    QPointF linkOffset;
    QPointF position;
    double facing = 0.0;
    friend bool operator==(const TurnedRider&, const TurnedRider&) = default;
};

// The arithmetic of turning a selection of players and balls by an angle (radians, clockwise on
// the screen). Built once from the start values; answers for any angle without changing the
// document. Immutable value.
class SelectionTurn {
public:
    static constexpr double fullTurn = 6.283185307179586;
    static constexpr double snapStep = 0.2617993877991494; // 15 degrees
    static constexpr double snapReach = 0.05235987755982988; // 3 degrees

    // `fieldSize`: the field's canvas size, 1 x 1 when the field could not be read.
    SelectionTurn(
        OrderedMap<QString, double> facings, QSizeF fieldSize, std::vector<TurnRider> riders);

    const OrderedMap<QString, double>& facings() const { return m_facings; }
    const std::vector<TurnRider>& riders() const { return m_riders; }
    QSizeF fieldSize() const { return m_fieldSize; }
    bool isEmpty() const { return m_facings.isEmpty() && m_riders.empty(); }

    // Every non-rider, then every rider, each normalised.
    OrderedMap<QString, double> facingsAfter(double angle) const;
    // Offsets turn in canvas pixels, where the field is not stretched.
    std::vector<TurnedRider> ridersAfter(double angle) const;

    // Into [0, 2 pi).
    static double normalize(double angle);
    // The nearest 15-degree stop when within 3 degrees of it (ends included); nothing for NaN.
    static std::optional<double> snapStop(double angle);

private:
    OrderedMap<QString, double> m_facings;
    QSizeF m_fieldSize;
    std::vector<TurnRider> m_riders;
};

// The pivot of a turned selection: among the preferred group (the players) when it has any,
// else the fallback group (the balls), the id nearest the group's centroid; a tie goes to the id
// that sorts first, a NaN distance never wins. Nothing when both are empty.
std::optional<QString> turnLeadOf(
    const OrderedMap<QString, QPointF>& fallback, const OrderedMap<QString, QPointF>& preferred);

} // namespace velmora
