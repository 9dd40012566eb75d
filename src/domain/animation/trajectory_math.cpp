#include "domain/animation/trajectory_math.h"

#include <algorithm>
#include <cmath>

namespace velmora::trajectory_math {

namespace {

constexpr double rdpTolerance = 0.003;
constexpr int arcLengthSubdivisions = 16;
constexpr int renderSubdivisions = 12;

struct Vec {
    double x;
    double y;
};

Vec vec(const Position& p)
{
    return { p.x(), p.y() };
}
Position pos(Vec v)
{
    return Position(v.x, v.y);
}
Vec operator+(Vec a, Vec b)
{
    return { a.x + b.x, a.y + b.y };
}
Vec operator-(Vec a, Vec b)
{
    return { a.x - b.x, a.y - b.y };
}
Vec operator*(Vec a, double s)
{
    return { a.x * s, a.y * s };
}
double length(Vec v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double clampT(double t)
{
    if (!std::isfinite(t) || t < 0.0)
        return 0.0;
    return t > 1.0 ? 1.0 : t;
}

Vec lerpVec(Vec a, Vec b, double t)
{
    return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
}

double knotInterval(Vec a, Vec b)
{
    const double d = length(b - a);
    if (d == 0.0 || std::isnan(d))
        return 1e-9;
    return std::sqrt(d);
}

// Centripetal Catmull-Rom (Barry-Goldman) between p1 (u = 0) and p2 (u = 1).
Vec catmullRomSegmentPoint(Vec p0, Vec p1, Vec p2, Vec p3, double u)
{
    const double t0 = 0.0;
    const double t1 = t0 + knotInterval(p0, p1);
    const double t2 = t1 + knotInterval(p1, p2);
    const double t3 = t2 + knotInterval(p2, p3);
    const double uc = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
    const double t = t1 + uc * (t2 - t1);
    const Vec a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    const Vec a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    const Vec a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    const Vec b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const Vec b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

Vec catmullRomAt(const std::vector<Position>& k, std::size_t i, double u)
{
    const std::size_t n = k.size();
    const Vec p1 = vec(k[i]);
    const Vec p2 = vec(k[i + 1]);
    const Vec p0 = i == 0 ? vec(k[0]) * 2.0 - vec(k[1]) : vec(k[i - 1]);
    const Vec p3 = i + 2 >= n ? vec(k[n - 1]) * 2.0 - vec(k[n - 2]) : vec(k[i + 2]);
    return catmullRomSegmentPoint(p0, p1, p2, p3, u);
}

// The rotation, uniform scale and translation taking the path's first knot to `start` and its
// last knot to `end`; a closed path is only translated.
class Similarity {
public:
    static Similarity between(Vec sourceEnd, Vec sourceStart, Vec targetEnd, Vec targetStart)
    {
        Similarity s;
        const Vec chord = sourceEnd - sourceStart;
        const double c = chord.x * chord.x + chord.y * chord.y;
        if (c == 0.0) {
            s.m_translationOnly = true;
            s.m_tx = targetStart.x - sourceStart.x;
            s.m_ty = targetStart.y - sourceStart.y;
            return s;
        }
        const Vec target = targetEnd - targetStart;
        s.m_a = (target.x * chord.x + target.y * chord.y) / c;
        s.m_b = (target.y * chord.x - target.x * chord.y) / c;
        s.m_tx = targetStart.x - s.m_a * sourceStart.x + s.m_b * sourceStart.y;
        s.m_ty = targetStart.y - s.m_b * sourceStart.x - s.m_a * sourceStart.y;
        return s;
    }
    static Similarity fitting(
        const std::vector<Position>& knots, const Position& start, const Position& end)
    {
        return between(vec(knots.back()), vec(knots.front()), vec(end), vec(start));
    }
    Vec apply(Vec p) const
    {
        if (m_translationOnly)
            return { p.x + m_tx, p.y + m_ty };
        return { m_a * p.x - m_b * p.y + m_tx, m_b * p.x + m_a * p.y + m_ty };
    }

private:
    double m_a = 1.0;
    double m_b = 0.0;
    double m_tx = 0.0;
    double m_ty = 0.0;
    bool m_translationOnly = false;
};

double perpendicularDistance(Vec p, Vec a, Vec b)
{
    const double chord = length(b - a);
    if (chord == 0.0)
        return length(p - a);
    return std::fabs((b.y - a.y) * p.x - (b.x - a.x) * p.y + b.x * a.y - b.y * a.x) / chord;
}

std::vector<Position> movingAverage(const std::vector<Position>& p)
{
    if (p.size() < 3)
        return p;
    std::vector<Position> out = p;
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        out[i] = Position((p[i - 1].x() + p[i].x() + p[i + 1].x()) / 3.0,
            (p[i - 1].y() + p[i].y() + p[i + 1].y()) / 3.0);
    return out;
}

// Marks the retained indices of [first, last]; iterative so that long trails cannot exhaust the
// stack.
void rdpMark(const std::vector<Position>& p, std::vector<bool>& keep)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges { { 0, p.size() - 1 } };
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last < first + 2)
            continue;
        double largest = -1.0;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = perpendicularDistance(vec(p[i]), vec(p[first]), vec(p[last]));
            if (d > largest) {
                largest = d;
                index = i;
            }
        }
        if (largest > rdpTolerance) {
            keep[index] = true;
            ranges.emplace_back(index, last);
            ranges.emplace_back(first, index);
        }
    }
}

} // namespace

std::vector<Position> sampleCatmullRomPolyline(const std::vector<Position>& knots, int subdivisions)
{
    if (knots.size() < 3 || subdivisions <= 1)
        return knots;
    std::vector<Position> out;
    out.reserve(1 + (knots.size() - 1) * static_cast<std::size_t>(subdivisions));
    out.push_back(knots.front());
    for (std::size_t i = 0; i + 1 < knots.size(); ++i)
        for (int j = 1; j <= subdivisions; ++j)
            out.push_back(pos(catmullRomAt(knots, i, static_cast<double>(j) / subdivisions)));
    out.back() = knots.back();
    return out;
}

Position interpolateObjectPosition(const ObjectState& start, const ObjectState& end, double t)
{
    const auto& path = end.trajectoryIn();
    if (path && path->knots().size() > 1)
        return evaluateTrajectory(*path, start.position(), end.position(), t);
    return pos(lerpVec(vec(start.position()), vec(end.position()), clampT(t)));
}

FittedTrajectory::FittedTrajectory(
    const Trajectory& trajectory, const Position& start, const Position& end)
    : m_start(start)
    , m_end(end)
{
    const auto& knots = trajectory.knots();
    if (knots.size() < 2)
        return;
    const Vec chord = vec(knots.back()) - vec(knots.front());
    const double c = chord.x * chord.x + chord.y * chord.y;
    if (c == 0.0) {
        m_translationOnly = true;
        m_tx = start.x() - knots.front().x();
        m_ty = start.y() - knots.front().y();
    } else {
        const Vec target = vec(end) - vec(start);
        m_a = (target.x * chord.x + target.y * chord.y) / c;
        m_b = (target.y * chord.x - target.x * chord.y) / c;
        m_tx = start.x() - m_a * knots.front().x() + m_b * knots.front().y();
        m_ty = start.y() - m_b * knots.front().x() - m_a * knots.front().y();
    }
    if (trajectory.kind() == TrajectoryKind::catmullRom && knots.size() > 2) {
        m_mode = Mode::smooth;
        m_points = sampleCatmullRomPolyline(knots, arcLengthSubdivisions);
        m_lengths.assign(m_points.size(), 0.0);
        for (std::size_t i = 1; i < m_points.size(); ++i)
            m_lengths[i] = m_lengths[i - 1] + length(vec(m_points[i]) - vec(m_points[i - 1]));
        m_total = m_lengths.back();
    } else {
        // A two-knot curve is its chord: the same walk as a polyline.
        m_mode = Mode::polyline;
        m_points = knots;
        m_lengths.assign(knots.size(), 0.0);
        for (std::size_t i = 1; i < knots.size(); ++i) {
            m_lengths[i] = length(vec(knots[i]) - vec(knots[i - 1]));
            m_total += m_lengths[i];
        }
    }
}

Position FittedTrajectory::pointAt(double t) const
{
    const double tc = clampT(t);
    if (m_mode == Mode::straight)
        return pos(lerpVec(vec(m_start), vec(m_end), tc));
    Vec raw { 0.0, 0.0 };
    if (m_total == 0.0) {
        raw = vec(m_points[0]);
    } else if (m_mode == Mode::smooth) {
        const double target = tc * m_total;
        std::size_t lower = 0;
        std::size_t upper = m_points.size() - 1;
        while (lower < upper) {
            const std::size_t middle = (lower + upper) / 2;
            if (target <= m_lengths[middle])
                upper = middle;
            else
                lower = middle + 1;
        }
        const std::size_t k = lower;
        if (k == 0) {
            raw = vec(m_points[0]);
        } else {
            const double piece = m_lengths[k] - m_lengths[k - 1];
            raw = piece == 0.0 ? vec(m_points[k])
                               : lerpVec(vec(m_points[k - 1]), vec(m_points[k]),
                                   (target - m_lengths[k - 1]) / piece);
        }
    } else {
        const double target = tc * m_total;
        double covered = 0.0;
        raw = vec(m_points.back());
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            const double piece = m_lengths[i];
            if (covered + piece >= target || i + 1 == m_points.size()) {
                raw = lerpVec(vec(m_points[i - 1]), vec(m_points[i]),
                    piece == 0.0 ? 0.0 : (target - covered) / piece);
                break;
            }
            covered += piece;
        }
    }
    if (m_translationOnly)
        return Position(raw.x + m_tx, raw.y + m_ty);
    return Position(m_a * raw.x - m_b * raw.y + m_tx, m_b * raw.x + m_a * raw.y + m_ty);
}

Position evaluateTrajectory(
    const Trajectory& trajectory, const Position& start, const Position& end, double t)
{
    return FittedTrajectory(trajectory, start, end).pointAt(t);
}

std::vector<Position> projectTrajectoryForRender(
    const Trajectory& trajectory, const Position& start, const Position& end)
{
    const auto& knots = trajectory.knots();
    if (knots.size() < 2)
        return {};
    const Similarity map = Similarity::fitting(knots, start, end);
    std::vector<Position> out;
    if (trajectory.kind() == TrajectoryKind::catmullRom && knots.size() > 2) {
        out.reserve(1 + (knots.size() - 1) * renderSubdivisions);
        out.push_back(pos(map.apply(vec(knots.front()))));
        for (std::size_t i = 0; i + 1 < knots.size(); ++i)
            for (int j = 1; j <= renderSubdivisions; ++j)
                out.push_back(pos(map.apply(
                    catmullRomAt(knots, i, static_cast<double>(j) / renderSubdivisions))));
        return out;
    }
    out.reserve(knots.size());
    for (const Position& k : knots)
        out.push_back(pos(map.apply(vec(k))));
    return out;
}

std::optional<Trajectory> simplifyDragPath(const std::vector<Position>& points)
{
    if (points.size() < 2)
        return std::nullopt;
    const std::vector<Position> smoothed = movingAverage(points);
    std::vector<bool> keep(smoothed.size(), false);
    keep.front() = true;
    keep.back() = true;
    rdpMark(smoothed, keep);
    std::vector<Position> knots;
    for (std::size_t i = 0; i < smoothed.size(); ++i)
        if (keep[i])
            knots.push_back(smoothed[i]);
    return Trajectory(std::move(knots), TrajectoryKind::catmullRom);
}

bool isStraightEnough(const std::vector<Position>& knots)
{
    if (knots.size() <= 2)
        return true;
    const Vec a = vec(knots.front());
    const Vec b = vec(knots.back());
    const double chord = length(b - a);
    if (chord == 0.0)
        return true;
    double largest = 0.0;
    for (std::size_t i = 1; i + 1 < knots.size(); ++i)
        largest = std::max(largest, perpendicularDistance(vec(knots[i]), a, b));
    double total = 0.0;
    for (std::size_t i = 1; i < knots.size(); ++i)
        total += length(vec(knots[i]) - vec(knots[i - 1]));
    return largest / chord < 0.03 && total / chord < 1.05;
}

std::optional<Trajectory> buildCurvyTrajectory(const std::vector<Position>& points)
{
    auto trajectory = simplifyDragPath(points);
    if (!trajectory || isStraightEnough(trajectory->knots()))
        return std::nullopt;
    return trajectory;
}

} // namespace velmora::trajectory_math
