/*
 * Writes and reads the timeline's frames and branches. Frames are stored as differences: an
 * object's state is written only when it differs from the one last written for that object, so
 * decodeFrames has to read from the first frame on and carry a running record along. One
 * encodeFrames takes JSON and the other typed records; both reduce states to CarriedState and
 * share writeState and writeTrajectories, which keeps their layouts the same. Trajectories are
 * outside the difference scheme and are written with every frame that has them. Branches are
 * written whole, except "main", which decodeBranches builds itself.
 */
#include "data/services/sharing/internal/strategy_binary.h"

#include "data/models/timeline_frame.h"

#include "core/platform_errors.h"
#include "core/utf8.h"

#include <array>
#include <unordered_map>

namespace velmora::sharing {

namespace {

// The six values of a state the format carries, after defaults.
struct CarriedState {
    // These defaults stand in for keys a JSON state lacks, and readState uses the same values for
    // fields an early version does not carry.
    double x = 0, y = 0, rotation = 0, scale = 1;
    bool visible = true;
    int motion = 0;

    // Compares the full doubles, not the rounded thousandths that are written, so even a smaller
    // change counts as a difference.
    friend bool operator==(const CarriedState&, const CarriedState&) = default;
};

bool isTrue(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

CarriedState carriedState(const Json& state)
{
    if (!state.is_object())
        throw FormatError(QStringLiteral("Expected a map for an object state"));
    CarriedState s;
    const Json& position = mapOrEmpty(state, "position");
    s.x = numberOr(position, "x", 0.0);
    s.y = numberOr(position, "y", 0.0);
    s.rotation = numberOr(state, "rotation", 0.0);
    s.scale = numberOr(state, "scale", 1.0);
    const Json* visible = member(state, "isVisible");
    // A missing "isVisible" means visible, whereas one that is present but not a boolean means
    // hidden.
    s.visible = !visible || (visible->is_boolean() && visible->get<bool>());
    const Json& custom = mapOrEmpty(state, "customProperties");
    // Motion is 1 for in the air, 2 for on the ground and 0 for neither. If both flags are true,
    // "inAir" wins. motionMap turns the number back into a flag.
    s.motion = isTrue(custom, "inAir") ? 1 : isTrue(custom, "onGround") ? 2 : 0;
    return s;
}

// Must give the same values as the JSON overload for the same state, or the two encoders would
// write different bytes for one strategy.
CarriedState carriedState(const ObjectState& state)
{
    CarriedState s;
    s.x = state.position().x();
    s.y = state.position().y();
    s.rotation = state.rotation();
    s.scale = state.scale();
    s.visible = state.isVisible();
    const JsonMap& custom = state.customProperties();
    if (!custom.isEmpty())
        s.motion = isTrue(custom.json(), "inAir") ? 1 : isTrue(custom.json(), "onGround") ? 2 : 0;
    return s;
}

// The order is the one readState expects from version 9 on; a field added here needs a version
// test there and a new term in minStateBytes.
void writeState(ByteWriter& out, std::string_view id, const CarriedState& s)
{
    out.writeUtf8(id);
    out.writeFloat16(s.x);
    out.writeFloat16(s.y);
    out.writeFloat16(s.rotation);
    out.writeFloat16(s.scale);
    out.writeByte(s.visible ? 1 : 0);
    out.writeByte(s.motion);
}

// The states of one frame that differ from what was last written for their object, across
// all frames in list order.
class FrameStateWriter {
public:
    // `id` must outlive the next write().
    void add(const std::string& id, const CarriedState& state)
    {
        // The first sight of an object is always written, even if its state is all defaults. With
        // x at 0.1, 0.1 and 0.2 in three frames, the object is written in the first and the third.
        const auto [it, added] = m_record.try_emplace(id, state);
        if (!added) {
            if (it->second == state)
                return;
            it->second = state;
        }
        m_written.emplace_back(&id, state);
    }

    void write(ByteWriter& out)
    {
        out.writeVarint(static_cast<int64_t>(m_written.size()));
        for (const auto& [id, s] : m_written)
            writeState(out, *id, s);
        // Only the pending list is emptied; m_record lives on, because the next frame is compared
        // against it.
        m_written.clear();
    }

private:
    std::unordered_map<std::string, CarriedState> m_record;
    std::vector<std::pair<const std::string*, CarriedState>> m_written;
};

// FrameStateWriter over the records' ids: each id's UTF-8 name and last written state in one
// slot. Frames mostly list the same objects in the same order, so a state's slot is first
// looked for at the place its object had in the frame before; ids whose UTF-8 names are equal
// share a slot, as their names do in the map's form.
class RecordStateWriter {
public:
    // The slot of the frame's `index`-th state, of object `id`.
    std::size_t slotOf(const QString& id, std::size_t index)
    {
        // The guess is used only if the slot holds this very id, so a changed order costs a map
        // lookup but never gives a wrong slot.
        if (index < m_previous.size()) {
            const std::size_t guess = m_previous[index];
            if (m_slots[guess].id == id)
                return keep(guess);
        }
        const auto known = m_byId.find(id);
        if (known != m_byId.end())
            return keep(known->second);
        std::string name = utf8String(id);
        // The size of m_slots is the index a new slot will get; if the name is known, its existing
        // slot comes back instead and nothing is added. The map keeps its own copy of the name, so
        // the name can be moved into the slot afterwards.
        const auto [named, added] = m_byName.try_emplace(name, m_slots.size());
        if (added)
            m_slots.push_back(Slot { id, std::move(name) });
        // Recorded for a shared slot too, so that the next lookup of this spelling stops at m_byId
        // without converting to UTF-8.
        m_byId.emplace(id, named->second);
        return keep(named->second);
    }

    const std::string& name(std::size_t slot) const { return m_slots[slot].name; }

    void add(std::size_t slot, const CarriedState& state)
    {
        Slot& s = m_slots[slot];
        // The flag tells a slot never written from one whose last state equals the defaults;
        // without it an object that starts with all defaults would be left out.
        if (s.written && s.last == state)
            return;
        s.last = state;
        s.written = true;
        m_written.emplace_back(slot, state);
    }

    // The frame's states that differ from what was last written; its order becomes the guess.
    void write(ByteWriter& out)
    {
        out.writeVarint(static_cast<int64_t>(m_written.size()));
        for (const auto& [slot, s] : m_written)
            writeState(out, m_slots[slot].name, s);
        m_written.clear();
        // Call write() once per frame, even when nothing changed: it closes the list of slots, and
        // without it the positions of two frames would run together and spoil the guesses.
        m_previous.swap(m_current);
        m_current.clear();
    }

private:
    struct Slot {
        QString id;
        std::string name;
        CarriedState last {};
        bool written = false;
    };

    std::size_t keep(std::size_t slot)
    {
        m_current.push_back(slot);
        return slot;
    }

    std::vector<Slot> m_slots;
    std::unordered_map<QString, std::size_t> m_byId;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::vector<std::size_t> m_previous;
    std::vector<std::size_t> m_current;
    std::vector<std::pair<std::size_t, CarriedState>> m_written;
};

struct TrajectoryEntry {
    // Borrowed: the string must stay in place until writeTrajectories has run.
    const std::string* id;
    bool catmullRom;
    std::vector<std::pair<double, double>> knots;
};

void writeTrajectories(ByteWriter& out, const std::vector<TrajectoryEntry>& entries)
{
    out.writeVarint(static_cast<int64_t>(entries.size()));
    for (const TrajectoryEntry& e : entries) {
        out.writeUtf8(*e.id);
        out.writeByte(e.catmullRom ? 1 : 0);
        // The count written is the capped one, so it matches the knots that follow; further knots
        // are dropped from the end.
        const std::size_t count = std::min<std::size_t>(e.knots.size(), kMaxTrajectoryKnots);
        out.writeVarint(static_cast<int64_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            out.writeFloat16(e.knots[i].first);
            out.writeFloat16(e.knots[i].second);
        }
    }
}

// The reverse of the motion number in carriedState. Values other than 1 and 2 give an empty map.
Json motionMap(int flag)
{
    if (flag == 1)
        return Json { { "inAir", true } };
    if (flag == 2)
        return Json { { "onGround", true } };
    return Json::object();
}

// Reads what follows the id. Version 1 has only x and y, version 2 adds rotation, scale and
// visibility, and version 9 adds motion; fields that are absent get the same defaults as in
// CarriedState, so the map has the same keys in every version.
Json readState(ByteReader& in, int version)
{
    Json state = Json::object();
    const double x = in.readFloat16();
    const double y = in.readFloat16();
    state["position"] = Json { { "x", x }, { "y", y } };
    double rotation = 0, scale = 1;
    bool visible = true;
    if (version >= 2) {
        rotation = in.readFloat16();
        scale = in.readFloat16();
        visible = in.readByte() == 1;
    }
    state["rotation"] = rotation;
    state["scale"] = scale;
    state["isVisible"] = visible;
    state["customProperties"] = version >= 9 ? motionMap(in.readByte()) : Json::object();
    return state;
}

// The smallest state the version writes: an id length byte, x and y, then the later fields.
int minStateBytes(int version)
{
    // Gives 5 bytes for version 1, 10 for versions 2 to 8 and 11 from version 9. decodeFrames uses
    // it to refuse state counts the payload cannot hold, so a value too high would reject valid
    // data.
    return 5 + (version >= 2 ? 5 : 0) + (version >= 9 ? 1 : 0);
}

} // namespace

// Accepts two shapes, chosen by the first element: a flat list, where [0.1, 0.2, 0.3, 0.4] gives
// (0.1, 0.2) and (0.3, 0.4), or a list of maps with "x" and "y". A flat list of odd length and any
// other first element give no knots, whereas a later element of the wrong kind in a list of maps
// throws.
std::vector<std::pair<double, double>> knotsFromJson(const Json& knots)
{
    std::vector<std::pair<double, double>> result;
    if (!knots.is_array() || knots.empty())
        return result;
    if (knots[0].is_number()) {
        if (knots.size() % 2 != 0)
            return result;
        for (std::size_t i = 0; i < knots.size(); i += 2)
            result.emplace_back(readDouble(knots[i], "knot x"), readDouble(knots[i + 1], "knot y"));
    } else if (knots[0].is_object()) {
        for (const Json& knot : knots) {
            if (!knot.is_object())
                throw FormatError(QStringLiteral("Expected a map for a knot"));
            result.emplace_back(numberOr(knot, "x", 0.0), numberOr(knot, "y", 0.0));
        }
    }
    return result;
}

void encodeFrameTrajectories(ByteWriter& out, const Json& objectStates)
{
    std::vector<TrajectoryEntry> entries;
    for (const auto& [id, state] : objectStates.items()) {
        const Json* trajectory = state.is_object() ? member(state, "trajectoryIn") : nullptr;
        if (!trajectory || !trajectory->is_object())
            continue;
        const Json* knots = member(*trajectory, "knots");
        auto list = knots ? knotsFromJson(*knots) : std::vector<std::pair<double, double>> {};
        // A path needs two knots. Shorter ones are left out altogether, and so are lists
        // knotsFromJson could not take.
        if (list.size() < 2)
            continue;
        const Json* kind = member(*trajectory, "kind");
        // Any kind other than "catmullRom", or none at all, is written as 0 and reads back as
        // "polyline".
        entries.push_back({ &id, kind && *kind == "catmullRom", std::move(list) });
    }
    writeTrajectories(out, entries);
}

Json readFrameTrajectories(ByteReader& in)
{
    ObjectBuilder result;
    // The smallest entry is 3 bytes: id length, kind and knot count. Each knot below takes 4, two
    // numbers of 2 bytes.
    const int64_t count = in.readCount(3);
    for (int64_t i = 0; i < count; ++i) {
        const QString id = in.readString();
        const bool catmullRom = in.readByte() == 1;
        const int64_t knotCount = in.readCount(4);
        Json knots = Json::array();
        for (int64_t k = 0; k < knotCount; ++k) {
            const double x = in.readFloat16();
            const double y = in.readFloat16();
            // Knots over the limit are still read, so the offset stays in line with the next
            // entry; they are just not kept.
            if (k < kMaxTrajectoryKnots) {
                knots.push_back(x);
                knots.push_back(y);
            }
        }
        result.set(id.toStdString(),
            Json { { "knots", std::move(knots) },
                { "kind", catmullRom ? "catmullRom" : "polyline" } });
    }
    return result.take();
}

// Writes the layout decodeFrames reads from version 12 on, since a trajectory list, possibly
// empty, follows the states of each frame.
void encodeFrames(ByteWriter& out, const Json& frames)
{
    out.writeVarint(static_cast<int64_t>(frames.size()));
    // One writer for all frames: a new one per frame would forget the earlier states and write
    // every state again.
    FrameStateWriter written;
    for (const Json& frame : frames) {
        if (!frame.is_object())
            throw FormatError(QStringLiteral("Expected a map for a frame"));
        out.writeVarint(integerOr(frame, "frameNumber", 0));
        out.writeVarint(integerOr(frame, "duration", 1000));
        out.writeString(textOr(frame, "branchId", QStringLiteral("main")));
        const Json& states = mapOrEmpty(frame, "objectStates");
        for (const auto& [id, state] : states.items())
            written.add(id, carriedState(state));
        // The states go out before the trajectories because the decoder needs the objects in its
        // record before it can attach paths to them.
        written.write(out);
        encodeFrameTrajectories(out, states);
    }
}

// The typed counterpart of the JSON overload. It goes over the states of each frame twice, first
// to write the changed ones and then to collect paths, with slots remembering each state's slot in
// between.
void encodeFrames(ByteWriter& out, const std::vector<TimelineFrame>& frames)
{
    out.writeVarint(static_cast<int64_t>(frames.size()));
    RecordStateWriter written;
    std::vector<std::size_t> slots;
    std::vector<TrajectoryEntry> trajectories;
    for (const TimelineFrame& frame : frames) {
        out.writeVarint(frame.frameNumber());
        out.writeVarint(frame.duration());
        out.writeString(frame.branchId() ? *frame.branchId() : QStringLiteral("main"));
        const ObjectStateMap& states = frame.objectStates();
        slots.clear();
        for (const auto& [id, state] : states) {
            // The current size of slots is the position of this state in the frame, which is what
            // slotOf uses for its guess.
            slots.push_back(written.slotOf(id, slots.size()));
            written.add(slots.back(), carriedState(state));
        }
        written.write(out);
        trajectories.clear();
        std::size_t index = 0;
        for (const auto& [id, state] : states) {
            // The entry keeps a pointer to this name inside the writer's slot list. It holds
            // because the first loop has already added the frame's slots; calling slotOf between
            // here and writeTrajectories could move them.
            const std::string& key = written.name(slots[index++]);
            const std::optional<Trajectory>& trajectory = state.trajectoryIn();
            if (!trajectory || trajectory->knots().size() < 2)
                continue;
            std::vector<std::pair<double, double>> knots;
            knots.reserve(trajectory->knots().size());
            for (const Position& knot : trajectory->knots())
                knots.emplace_back(knot.x(), knot.y());
            trajectories.push_back(
                { &key, trajectory->kind() == TrajectoryKind::catmullRom, std::move(knots) });
        }
        writeTrajectories(out, trajectories);
    }
}

Json decodeFrames(ByteReader& in, int version)
{
    // A frame takes at least 4 bytes: number, duration, branch id length and state count.
    const int64_t count = in.readCount(4);
    Json frames = Json::array();
    // The latest state of each object met so far. It is not reset between frames, so a frame that
    // writes no states still decodes to the full set.
    ObjectBuilder record;
    int64_t totalStates = 0;
    for (int64_t f = 0; f < count; ++f) {
        const uint64_t frameNumber = in.readVarint();
        const uint64_t duration = in.readVarint();
        const QString branchId = in.readString();
        const int64_t stateCount = in.readCount(minStateBytes(version));
        for (int64_t i = 0; i < stateCount; ++i) {
            const QString id = in.readString();
            record.set(id.toStdString(), readState(in, version));
        }
        // Versions before 12 have no trajectory list, so nothing may be read for them here.
        Json trajectories = version >= 12 ? readFrameTrajectories(in) : Json::object();
        // Each frame gets a full copy of the record, so a small payload can grow enormously: 1000
        // objects followed by 499 short frames without changes give 500,000 states. The total is
        // therefore checked before the copy is made.
        totalStates += static_cast<int64_t>(record.size());
        if (totalStates > kMaxDecodedStates)
            throw FormatError(QStringLiteral("Decoded frames exceed ")
                + QString::number(kMaxDecodedStates) + QStringLiteral(" object states"));
        // The record keeps states without trajectories: a path belongs to its own frame.
        Json states = record.copy();
        // The copy is taken to list its entries in the record's order, so the index found in the
        // record also finds the entry here. A path whose object is not in the record is ignored.
        auto& entries = states.get_ref<Json::object_t&>();
        for (auto& [id, trajectory] : trajectories.items())
            if (const auto index = record.indexOf(id))
                (entries.begin() + static_cast<std::ptrdiff_t>(*index))->second["trajectoryIn"]
                    = std::move(trajectory);
        const Json now = nowText();
        Json frameMap = Json::object();
        frameMap["frameNumber"] = frameNumber;
        frameMap["duration"] = duration;
        // An empty branch id becomes null. The encoders write "main" for a frame without one, so
        // that case reads back as "main".
        frameMap["branchId"] = branchId.isEmpty() ? Json() : toJson(branchId);
        frameMap["objectStates"] = std::move(states);
        frameMap["undoStack"] = Json::array();
        frameMap["redoStack"] = Json::array();
        frameMap["createdAt"] = now;
        frameMap["modifiedAt"] = now;
        frameMap["magnetismLinks"] = Json::object();
        frames.push_back(std::move(frameMap));
    }
    return frames;
}

// Null counts as no branches and writes a zero count; any other value that is not a map is an
// error.
void encodeBranches(ByteWriter& out, const Json& branches)
{
    if (branches.is_null()) {
        out.writeVarint(0);
        return;
    }
    if (!branches.is_object())
        throw FormatError(QStringLiteral("Expected a map for \"branches\""));
    // "main" is filtered out first because the count goes ahead of the entries and must match what
    // follows.
    std::vector<std::pair<const std::string*, const Json*>> kept;
    for (const auto& [id, branch] : branches.items())
        if (id != "main")
            kept.emplace_back(&id, &branch);
    out.writeVarint(static_cast<int64_t>(kept.size()));
    for (const auto& [id, branch] : kept) {
        if (!branch->is_object())
            throw FormatError(QStringLiteral("Expected a map for branch ") + toQString(*id));
        out.writeUtf8(*id);
        // A missing name or parent is written as an empty string; the decoder turns an empty
        // parent back into null.
        out.writeString(textOr(*branch, "name", {}));
        out.writeString(textOr(*branch, "parentBranchId", {}));
        out.writeVarint(integerOr(*branch, "branchPoint", 0));
        out.writeUint32(integerOr(*branch, "color", 0));
        // Bit 0 is active and bit 1 visible: an active hidden branch gives 1, one that is both
        // gives 3.
        out.writeByte(
            (isTrue(*branch, "isActive") ? 1 : 0) | (isTrue(*branch, "isVisible") ? 2 : 0));
        static const Json none = Json::array();
        const Json* indices = member(*branch, "frameIndices");
        if (indices && !indices->is_array())
            throw FormatError(QStringLiteral("Expected a list for \"frameIndices\""));
        const Json& list = indices ? *indices : none;
        out.writeVarint(static_cast<int64_t>(list.size()));
        for (const Json& index : list) {
            // Checked before the conversion, so a fractional index raises an error instead of
            // being cut to a whole number.
            if (!index.is_number_integer())
                throw FormatError(QStringLiteral("Expected an integer frame index"));
            out.writeVarint(index.get<int64_t>());
        }
    }
}

// Starts with a fixed "main" entry, so the result has one even when the payload lists no branches.
// All branches get the same creation time, because the payload carries none.
Json decodeBranches(ByteReader& in)
{
    const Json now = nowText();
    ObjectBuilder branches;
    branches.set("main",
        Json { { "id", "main" }, { "name", "Main Timeline" }, { "parentBranchId", nullptr },
            { "branchPoint", 0 }, { "color", 4280391411LL }, { "isActive", true },
            { "isVisible", true }, { "frameIndices", Json::array() }, { "createdAt", now } });
    // id, name, parent, branch point, colour (4), flags and index count: 10 bytes at least.
    const int64_t count = in.readCount(10);
    for (int64_t i = 0; i < count; ++i) {
        const QString id = in.readString();
        const QString name = in.readString();
        const QString parent = in.readString();
        const uint64_t branchPoint = in.readVarint();
        const int64_t color = in.readUint32();
        const int flags = in.readByte();
        // An index takes at least one byte, so the loop cannot run further than the payload could
        // fill.
        const int64_t indexCount = in.readCount(1);
        Json indices = Json::array();
        for (int64_t k = 0; k < indexCount; ++k)
            indices.push_back(in.readVarint());
        branches.set(id.toStdString(),
            Json { { "id", toJson(id) }, { "name", toJson(name) },
                { "parentBranchId", parent.isEmpty() ? Json() : toJson(parent) },
                { "branchPoint", branchPoint }, { "color", color },
                { "isActive", (flags & 1) != 0 }, { "isVisible", (flags & 2) != 0 },
                { "frameIndices", std::move(indices) }, { "createdAt", now } });
    }
    return branches.take();
}

} // namespace velmora::sharing
