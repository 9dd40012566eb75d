#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "domain/timeline/frame_data.h"

#include "data/models/strategy.h"

#include "core/json.h"

#include <QString>

#include <map>
#include <vector>

// A small builder of plays for the exercise engine's tests: objects, keyframes of positions
// given in metres, and ball links.
namespace velmora::exercises::testing {

inline constexpr int64_t red = 0xFFFF0000;
inline constexpr int64_t blue = 0xFF0000FF;

inline FieldConfiguration fieldOf(double length, double width)
{
    FieldConfiguration::Fields fields;
    fields.length = length;
    fields.width = width;
    return FieldConfiguration(fields);
}

class PlayBuilder {
public:
    PlayBuilder(double length = 100.0, double width = 70.0)
        : m_field(fieldOf(length, width))
    {
    }

    PlayBuilder& player(const QString& id, int64_t colour = red, const QString& code = {},
        const QString& jersey = {})
    {
        StrategyObject::Fields fields;
        fields.id = id;
        fields.type = StrategyObjectType::player;
        fields.color = colour;
        Json props = Json::object();
        if (!code.isEmpty())
            props["positionCode"] = code.toStdString();
        if (!jersey.isEmpty())
            props["jerseyNumber"] = jersey.toStdString();
        fields.properties = JsonMap(props);
        m_objects.set(id, StrategyObject(fields));
        return *this;
    }
    PlayBuilder& ball(const QString& id)
    {
        StrategyObject::Fields fields;
        fields.id = id;
        fields.type = StrategyObjectType::ball;
        m_objects.set(id, StrategyObject(fields));
        return *this;
    }
    // A new keyframe; positions are in metres.
    PlayBuilder& frame(const QString& frameId = {})
    {
        m_frames.push_back(
            { frameId.isEmpty() ? QStringLiteral("f%1").arg(m_frames.size()) : frameId, {}, {} });
        return *this;
    }
    PlayBuilder& at(const QString& id, double xM, double yM, bool visible = true)
    {
        ObjectState::Fields fields;
        fields.position = { xM / m_field.length(), yM / m_field.width() };
        fields.isVisible = visible;
        m_frames.back().states.set(id, ObjectState(fields));
        return *this;
    }
    PlayBuilder& state(const QString& id, const ObjectState& state)
    {
        m_frames.back().states.set(id, state);
        return *this;
    }
    PlayBuilder& carries(
        const QString& playerId, const QString& ballId = QStringLiteral("ball"), bool active = true)
    {
        MagnetismLink::Fields fields;
        fields.ballId = ballId;
        fields.playerId = playerId;
        fields.isActive = active;
        m_frames.back().links.set(ballId + u':' + playerId, MagnetismLink(fields));
        return *this;
    }
    PlayBuilder& branch(const QString& id, bool visible)
    {
        TimelineBranch::Fields fields;
        fields.id = id;
        fields.isVisible = visible;
        m_branches.set(id, TimelineBranch(fields));
        return *this;
    }

    const FieldConfiguration& field() const { return m_field; }

    Strategy play() const
    {
        Strategy::Fields fields;
        fields.id = QStringLiteral("play");
        fields.fieldConfiguration = m_field;
        fields.objects = m_objects;
        fields.branches = m_branches;
        // A stored play carries its keyframes: a player of it decodes the same ones.
        std::vector<TimelineFrame> keyframes;
        for (const FrameData& frame : frames())
            keyframes.push_back(frame.toTimelineFrame());
        fields.frames = Shared<std::vector<TimelineFrame>>(std::move(keyframes));
        return Strategy(fields);
    }
    std::vector<FrameData> frames() const
    {
        std::vector<FrameData> out;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            FrameData::Fields fields;
            fields.id = m_frames[i].id;
            fields.frameNumber = static_cast<int64_t>(i);
            fields.objectStates = m_frames[i].states;
            fields.magnetismLinks = m_frames[i].links;
            out.emplace_back(fields);
        }
        return out;
    }
    // A point in fractions from metres.
    Position pos(double xM, double yM) const
    {
        return { xM / m_field.length(), yM / m_field.width() };
    }

private:
    struct Frame {
        QString id;
        ObjectStateMap states;
        MagnetismLinkMap links;
    };
    FieldConfiguration m_field;
    StrategyObjectMap m_objects;
    TimelineBranchMap m_branches;
    std::vector<Frame> m_frames;
};

// Replays given draws, then zeros: shuffles and jitters become fixed.
class ScriptedRandom final : public ExerciseRandom {
public:
    explicit ScriptedRandom(std::vector<int64_t> draws = {})
        : m_draws(std::move(draws))
    {
    }
    int64_t nextInt(int64_t bound) override
    {
        if (m_next < m_draws.size())
            return std::min(m_draws[m_next++], bound - 1);
        return 0;
    }

private:
    std::vector<int64_t> m_draws;
    std::size_t m_next = 0;
};

inline const FieldRect wholeBoard { 0.0, 0.0, 1.0, 1.0 };

} // namespace velmora::exercises::testing
