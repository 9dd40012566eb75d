/*
 * Turns the point list of a drawing into cubic curve pieces and back into points. tryBezierFit
 * scales the points to thousandths, drops adjacent repeats and hands the rest to a CurveFitter,
 * which splits the list until each piece is close enough; the pieces return in field units without
 * their start points. sampleBezierSegments and sampledPointCount therefore need the drawing's
 * start from the caller and take every later start from the previous piece's end. Both get their
 * step counts from samplingSteps, which keeps the predicted count equal to the sampled one.
 * Drawing type codes are positions in one table, used in both directions.
 */
#include "data/services/sharing/drawing_binary_utils.h"

#include "core/json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace velmora {

namespace {

// The position in this array is the stored code, so a new type goes at the end; reordering would
// change what already written bytes mean. A longer list also needs the upper bound in
// byteToDrawingType raised.
constexpr std::array<const char*, 6> kDrawingTypes
    = { "freehand", "arrow", "line", "circle", "rectangle", "polygon" };

struct Vec {
    double x = 0, y = 0;
};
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
double dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}
double length(Vec a)
{
    return std::sqrt(dot(a, a));
}
// A zero vector stays zero instead of dividing by zero. centerTangent relies on this to notice
// that its first choice of direction has vanished.
Vec normalized(Vec a)
{
    const double l = length(a);
    return l > 0 ? a * (1.0 / l) : Vec {};
}

using Bezier = std::array<Vec, 4>;

// Bernstein form: t = 0 gives b[0] and t = 1 gives b[3], so neighbouring pieces meet exactly at
// their shared point.
Vec evaluate(const Bezier& b, double t)
{
    const double u = 1 - t;
    return b[0] * (u * u * u) + b[1] * (3 * u * u * t) + b[2] * (3 * u * t * t)
        + b[3] * (t * t * t);
}

// Schneider's fitting of digitised curves ("An Algorithm for Automatically Fitting Digitized
// Curves", Graphics Gems, 1990): least-squares control points for fixed end tangents, a few
// Newton steps on the parameters, and a split at the worst point when the error stays high.
class CurveFitter {
public:
    // Holds a reference to the points, not a copy, so the list must outlive the fitter. The limit
    // is a squared distance in the units of the points.
    CurveFitter(const std::vector<Vec>& points, double maxSquaredError)
        : m_points(points)
        , m_maxError(maxSquaredError)
    {
    }

    // Needs at least two points: the last index is size - 1 and each end tangent looks at a
    // neighbour. The result is moved out, so a fitter serves for one call.
    std::vector<Bezier> fit()
    {
        const std::size_t last = m_points.size() - 1;
        const Vec tHat1 = leftTangent(0);
        const Vec tHat2 = rightTangent(last);
        fitCubic(0, last, tHat1, tHat2, 0);
        return std::move(m_result);
    }

private:
    Vec leftTangent(std::size_t end) const { return normalized(m_points[end + 1] - m_points[end]); }
    Vec rightTangent(std::size_t end) const
    {
        return normalized(m_points[end - 1] - m_points[end]);
    }
    // The sum v1 + v2 is the previous point minus the next one, so this tangent points backwards
    // along the drawing. When the path turns straight back the sum is zero and a perpendicular is
    // taken: for (0,0), (10,0), (0,0) v1 is (-10,0) and the result is (0,-1).
    Vec centerTangent(std::size_t center) const
    {
        const Vec v1 = m_points[center - 1] - m_points[center];
        const Vec v2 = m_points[center] - m_points[center + 1];
        Vec t = normalized((v1 + v2) * 0.5);
        if (length(t) == 0)
            t = normalized(Vec { -v1.y, v1.x });
        return t;
    }

    // Fits points first to last, both included, and appends the pieces in drawing order because
    // the left half recurses before the right. Requires first < last. tHat1 points forward from
    // the first point, tHat2 backward from the last one.
    void fitCubic(std::size_t first, std::size_t last, Vec tHat1, Vec tHat2, int depth)
    {
        // Deep recursion means degenerate input; such a drawing goes raw.
        if (depth > 64)
            throw std::runtime_error("curve fit too deep");
        // Two points leave nothing to fit, so the handles take a third of the distance: (0,0) and
        // (30,0) with tangents along the chord give handles at (10,0) and (20,0). This is also
        // where the splitting ends.
        if (last - first == 1) {
            const double dist = length(m_points[last] - m_points[first]) / 3.0;
            m_result.push_back({ m_points[first], m_points[first] + tHat1 * dist,
                m_points[last] + tHat2 * dist, m_points[last] });
            return;
        }
        std::vector<double> u = chordLengthParameterize(first, last);
        Bezier bezier = generateBezier(first, last, u, tHat1, tHat2);
        std::size_t split = 0;
        double maxError = computeMaxError(first, last, bezier, u, split);
        if (maxError < m_maxError) {
            m_result.push_back(bezier);
            return;
        }
        // Close enough to try re-parameterising.
        if (maxError < m_maxError * 4) {
            // With the limit of 4 from tryBezierFit this branch takes squared errors from 4 to
            // below 16, a worst point less than 4 thousandths away. Each round shifts the
            // parameters, solves again and refreshes split, so if all 20 rounds fail the split
            // belongs to the latest curve.
            for (int i = 0; i < 20; ++i) {
                u = reparameterize(first, last, u, bezier);
                bezier = generateBezier(first, last, u, tHat1, tHat2);
                maxError = computeMaxError(first, last, bezier, u, split);
                if (maxError < m_maxError) {
                    m_result.push_back(bezier);
                    return;
                }
            }
        }
        // At least three points remain here, so the bounds are in order. Keeping the split
        // strictly inside gives both halves fewer points than the whole, without which the
        // recursion would not shrink.
        split = std::clamp(split, first + 1, last - 1);
        // Both halves share one tangent line at the split, which keeps the joint smooth. It points
        // backwards, as the left half's end needs, and is negated for the start of the right half.
        const Vec tHatCenter = centerTangent(split);
        fitCubic(first, split, tHat1, tHatCenter, depth + 1);
        fitCubic(split, last, tHatCenter * -1.0, tHat2, depth + 1);
    }

    // With the ends and tangent directions fixed, only the two handle lengths are unknown. Least
    // squares gives a symmetric 2 by 2 system, c times the lengths equals x, which is solved by
    // Cramer's rule.
    Bezier generateBezier(std::size_t first, std::size_t last, const std::vector<double>& u,
        Vec tHat1, Vec tHat2) const
    {
        const std::size_t n = last - first + 1;
        double c[2][2] = { { 0, 0 }, { 0, 0 } };
        double x[2] = { 0, 0 };
        const Vec p0 = m_points[first], p3 = m_points[last];
        for (std::size_t i = 0; i < n; ++i) {
            const double t = u[i], s = 1 - t;
            const Vec a1 = tHat1 * (3 * s * s * t);
            const Vec a2 = tHat2 * (3 * s * t * t);
            c[0][0] += dot(a1, a1);
            c[0][1] += dot(a1, a2);
            c[1][1] += dot(a2, a2);
            // What is left of the point once both inner control points are placed on their end
            // points; the handles have to account for this remainder.
            const Vec tmp = m_points[first + i]
                - (p0 * (s * s * s) + p0 * (3 * s * s * t) + p3 * (3 * s * t * t)
                    + p3 * (t * t * t));
            x[0] += dot(a1, tmp);
            x[1] += dot(a2, tmp);
        }
        c[1][0] = c[0][1];
        const double detC0C1 = c[0][0] * c[1][1] - c[1][0] * c[0][1];
        const double detC0X = c[0][0] * x[1] - c[1][0] * x[0];
        const double detXC1 = x[0] * c[1][1] - x[1] * c[0][1];
        // A zero determinant has no unique solution; the zero lengths set here lead to the
        // fallback below whenever the two ends differ.
        const double alphaL = detC0C1 == 0 ? 0 : detXC1 / detC0C1;
        const double alphaR = detC0C1 == 0 ? 0 : detC0X / detC0C1;
        const double segLength = length(p3 - p0);
        const double epsilon = 1.0e-6 * segLength;
        // Tiny or negative handles would fold the curve back on itself. For ends 300 thousandths
        // apart the threshold is 0.0003 and the fallback handle 100. When the ends coincide the
        // threshold is 0 and only negative lengths fall back.
        if (alphaL < epsilon || alphaR < epsilon) {
            // The least-squares answer is unusable: fall back to a third of the chord.
            const double dist = segLength / 3.0;
            return { p0, p0 + tHat1 * dist, p3 + tHat2 * dist, p3 };
        }
        return { p0, p0 + tHat1 * alphaL, p3 + tHat2 * alphaR, p3 };
    }

    std::vector<double> reparameterize(std::size_t first, std::size_t last,
        const std::vector<double>& u, const Bezier& bezier) const
    {
        std::vector<double> result(u.size());
        for (std::size_t i = first; i <= last; ++i)
            result[i - first] = newtonRaphson(bezier, m_points[i], u[i - first]);
        return result;
    }

    // One Newton step towards the parameter where the line from curve to point is perpendicular to
    // the curve, the root of (q(u) - p) . q'(u). q1 and q2 are the control points of the first and
    // second derivative.
    static double newtonRaphson(const Bezier& q, Vec p, double u)
    {
        const Vec q_u = evaluate(q, u);
        const std::array<Vec, 3> q1
            = { (q[1] - q[0]) * 3.0, (q[2] - q[1]) * 3.0, (q[3] - q[2]) * 3.0 };
        const std::array<Vec, 2> q2 = { (q1[1] - q1[0]) * 2.0, (q1[2] - q1[1]) * 2.0 };
        const double v = 1 - u;
        const Vec q1_u = q1[0] * (v * v) + q1[1] * (2 * u * v) + q1[2] * (u * u);
        const Vec q2_u = q2[0] * v + q2[1] * u;
        const double numerator = dot(q_u - p, q1_u);
        const double denominator = dot(q1_u, q1_u) + dot(q_u - p, q2_u);
        // No usable slope: keep the old parameter rather than divide by zero. Otherwise the clamp
        // keeps the step on the curve's own range.
        if (denominator == 0)
            return u;
        return std::clamp(u - numerator / denominator, 0.0, 1.0);
    }

    // Gives each point its share of the distance travelled: points at 0, 30 and 100 on a line get
    // 0, 0.3 and 1. If the total is zero, all parameters are 0.
    std::vector<double> chordLengthParameterize(std::size_t first, std::size_t last) const
    {
        std::vector<double> u(last - first + 1, 0.0);
        for (std::size_t i = first + 1; i <= last; ++i)
            u[i - first] = u[i - first - 1] + length(m_points[i] - m_points[i - 1]);
        const double total = u.back();
        for (double& value : u)
            value = total > 0 ? value / total : 0;
        return u;
    }

    // Returns the largest squared distance and reports its point through split. Both end points
    // are left out because the curve passes through them; of equal distances the later point wins.
    double computeMaxError(std::size_t first, std::size_t last, const Bezier& bezier,
        const std::vector<double>& u, std::size_t& split) const
    {
        split = (last - first + 1) / 2 + first;
        double maxDist = 0;
        for (std::size_t i = first + 1; i < last; ++i) {
            const Vec d = evaluate(bezier, u[i - first]) - m_points[i];
            const double dist = dot(d, d);
            if (dist >= maxDist) {
                maxDist = dist;
                split = i;
            }
        }
        return maxDist;
    }

    const std::vector<Vec>& m_points;
    double m_maxError;
    std::vector<Bezier> m_result;
};

} // namespace

std::optional<std::vector<DrawingBinaryUtils::Segment>> DrawingBinaryUtils::tryBezierFit(
    const Json& points)
{
    try {
        // Even a single piece costs 12 + 4 = 16, which four raw points at 4 each already match, so
        // a shorter list could never gain.
        if (!points.is_array() || points.size() < 5)
            return std::nullopt;
        std::vector<Vec> scaled;
        scaled.reserve(points.size());
        for (const Json& point : points) {
            const Vec p { readDouble(point.at("x"), "x") * 1000.0,
                readDouble(point.at("y"), "y") * 1000.0 };
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return std::nullopt;
            // Only adjacent repeats go: they would give zero-length chords and tangents without a
            // direction. A path that returns to an earlier place keeps that point.
            if (!scaled.empty() && scaled.back().x == p.x && scaled.back().y == p.y)
                continue;
            scaled.push_back(p);
        }
        if (scaled.size() < 2)
            return std::nullopt;
        // A squared error of 4 in thousandths keeps every point within 0.002 of the curve.
        const std::vector<Bezier> fitted = CurveFitter(scaled, 4.0).fit();
        const auto s = static_cast<int64_t>(fitted.size());
        const auto n = static_cast<int64_t>(points.size());
        // Compares sizes: six numbers of 2 bytes for each piece plus a 4-byte start, against 4
        // bytes for each raw point. With n = 10 raw points take 40, so two pieces (28) are
        // accepted and three (40) are not. n counts the repeats dropped above as well.
        if (s == 0 || 12 * s + 4 >= 4 * n)
            return std::nullopt;
        std::vector<Segment> segments;
        segments.reserve(fitted.size());
        for (const Bezier& b : fitted) {
            // b[0] is left out because it equals the previous piece's end, or the first point of
            // the drawing.
            const Segment segment = { b[1].x / 1000.0, b[1].y / 1000.0, b[2].x / 1000.0,
                b[2].y / 1000.0, b[3].x / 1000.0, b[3].y / 1000.0 };
            // Finite but huge coordinates can overflow inside the fit, so the results are tested
            // again before they are handed out.
            for (double v : segment)
                if (!std::isfinite(v))
                    return std::nullopt;
            segments.push_back(segment);
        }
        return segments;
    } catch (const std::exception&) {
        // A drawing the fitter cannot take is written as raw points.
        return std::nullopt;
    }
}

namespace {

// 4 to 30 steps, one per 0.005 of the straight distance from start to end.
int samplingSteps(Vec from, Vec to)
{
    // A distance of 0.0525 gives 10 steps with the fraction cut off, 0.01 is raised to 4 and 0.5
    // is held at 30. A distance that is not finite is caught first, since converting NaN to int is
    // undefined.
    const double d = length(to - from);
    return std::isfinite(d) ? static_cast<int>(std::clamp(d / 0.005, 4.0, 30.0)) : 4;
}

} // namespace

int64_t DrawingBinaryUtils::sampledPointCount(
    double startX, double startY, const std::vector<Segment>& segments)
{
    // The one extra point is the start of the first segment: two segments of 4 and 10 steps give
    // 15 points.
    int64_t count = segments.empty() ? 0 : 1;
    Vec p0 { startX, startY };
    for (const Segment& s : segments) {
        const Vec end { s[4], s[5] };
        count += samplingSteps(p0, end);
        p0 = end;
    }
    return count;
}

Json DrawingBinaryUtils::sampleBezierSegments(
    double startX, double startY, const std::vector<Segment>& segments)
{
    Json points = Json::array();
    Vec p0 { startX, startY };
    bool first = true;
    for (const Segment& s : segments) {
        const Bezier b = { p0, Vec { s[0], s[1] }, Vec { s[2], s[3] }, Vec { s[4], s[5] } };
        const int steps = samplingSteps(b[0], b[3]);
        // Later segments begin at step 1, since their step 0 is the point the segment before has
        // just ended on.
        for (int j = first ? 0 : 1; j <= steps; ++j) {
            const Vec p = evaluate(b, static_cast<double>(j) / steps);
            points.push_back(Json { { "x", p.x }, { "y", p.y } });
        }
        first = false;
        p0 = b[3];
    }
    return points;
}

int DrawingBinaryUtils::drawingTypeToByte(const QString& drawingType)
{
    for (std::size_t i = 0; i < kDrawingTypes.size(); ++i)
        if (drawingType == QLatin1String(kDrawingTypes[i]))
            return static_cast<int>(i);
    // An unknown name becomes code 0 and thus comes back as "freehand", not as an error.
    return 0;
}

QString DrawingBinaryUtils::byteToDrawingType(int code)
{
    return QLatin1String(kDrawingTypes[code >= 1 && code <= 5 ? code : 0]);
}

} // namespace velmora
