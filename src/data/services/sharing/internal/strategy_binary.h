#pragma once

// The strategy byte format: the versioned payload of one play's JSON map, written and read
// section by section. Every function is free of state and may run on any thread.

#include "data/services/sharing/internal/byte_io.h"

#include "data/models/strategy_object.h"

#include "core/json.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {
class Strategy;
class TimelineFrame;
} // namespace velmora

namespace velmora::sharing {

// Link payloads are shared as QR codes and links; archive payloads are stored by the cloud.
enum class PayloadKind { link, archive };

inline constexpr int kMinFormatVersion = 1;
inline constexpr int kMaxFormatVersion = 17;
// Every decoded frame holds a copy of the running record, so a small payload of many objects
// and many empty frames would ask for a huge result; the reader stops at this many states.
inline constexpr int64_t kMaxDecodedStates = 250000;
// Twelve bytes of a Bézier segment re-sample into as many as 31 points, so a small forged
// payload of many segments would ask for a huge point list; the reader stops at this many
// re-sampled points in one payload. An honest fit has fewer than a third as many segments as
// its drawing had points, so this stands for drawings of tens of thousands of points.
inline constexpr int64_t kMaxSampledDrawingPoints = 500000;
inline constexpr int kMaxTrajectoryKnots = 256;
inline constexpr char kArchiveTrailerMagic[] = "VLX1";

// A JSON object built key by key in linear time (the ordered JSON object searches its keys one
// by one, which a payload of many ids would turn quadratic). Setting a key again replaces its
// value in place.
class ObjectBuilder {
public:
    void set(const std::string& key, Json value);
    Json* find(const std::string& key);
    // Where the key stands in the object, in insertion order.
    std::optional<std::size_t> indexOf(const std::string& key) const;
    std::size_t size() const { return m_object.size(); }
    Json copy() const { return Json(m_object); }
    Json take() { return Json(std::move(m_object)); }

private:
    Json::object_t m_object;
    std::unordered_map<std::string, std::size_t> m_index;
};

// The lowest of 12, 14, 15, 16, 17 that carries what the play uses (archives at most 15).
int chooseFormatVersion(const Json& strategy, PayloadKind kind);
// The same, the objects taken from their records instead of the map's "objects".
int chooseFormatVersion(const Json& strategy, PayloadKind kind, const StrategyObjectMap& objects);

// The payload of a normalised play map. Throws (FormatError, ArgumentError) on a missing or
// wrongly typed value the format needs; nothing is returned then.
// With `records`, the objects and frames are written from the play's records and the map's own
// "objects" and "frames" are not read: the same bytes as from their maps, without building them.
QByteArray encodeToBinary(
    const Json& strategy, PayloadKind kind, const Strategy* records = nullptr);
// The play map of a payload of any version 1 to 17, with the reader's defaults and the
// activity's field defaults. Throws DecodingException UNSUPPORTED_VERSION, RangeError for a
// payload that ends early, FormatError for bad UTF-8 or a payload that decodes too large.
Json decodeFromBinary(QByteArrayView bytes);

// Sections, in payload order.
void encodeFieldConfig(ByteWriter& out, const Json& fieldConfiguration);
Json decodeFieldConfig(ByteReader& in, int version);
void mergeActivityDefaults(Json& fieldConfiguration, const QString& activityId);

void encodeObjects(ByteWriter& out, const Json& objects, int version);
void encodeObjects(ByteWriter& out, const StrategyObjectMap& objects, int version);
Json decodeObjects(ByteReader& in, int version);

void encodeFrames(ByteWriter& out, const Json& frames);
void encodeFrames(ByteWriter& out, const std::vector<TimelineFrame>& frames);
Json decodeFrames(ByteReader& in, int version);
void encodeFrameTrajectories(ByteWriter& out, const Json& objectStates);
Json readFrameTrajectories(ByteReader& in);
// (x, y) pairs of a "knots" value in either form; empty for what it cannot read as knots.
std::vector<std::pair<double, double>> knotsFromJson(const Json& knots);

void encodeBranches(ByteWriter& out, const Json& branches);
Json decodeBranches(ByteReader& in);

void encodeMetadata(ByteWriter& out, const Json& metadata, int version);
Json decodeMetadata(ByteReader& in, int version);
void encodeVideoReference(ByteWriter& out, const Json& videoReference, int version);
std::optional<Json> decodeVideoReference(ByteReader& in, int version);

// With `objects`, the hidden objects are those records' instead of the map's. `fieldSize`: the
// exact length and width when the body cannot give them back.
void writeArchiveTrailer(ByteWriter& out, const Json& strategy,
    const StrategyObjectMap* objects = nullptr, const std::optional<Json>& fieldSize = {});
std::optional<Json> readArchiveTrailer(QByteArrayView bytes, int64_t offset);
void applyArchiveTrailer(Json& strategy, QByteArrayView bytes, int64_t offset);

// Null, an empty text, an empty list or an empty map: what the reader restores by itself.
bool isDecoderDefault(const Json& value);

// Whether play metadata hold a usable authored viewer frame: the five "viewer_frame_*" values
// are numbers, width and height in (0, 32], the centre within -32..32, a finite rotation.
bool hasAuthoredViewerFrame(const Json& metadata);

// Reading helpers shared by the sections: a missing or null member gives the fallback; a
// member of the wrong kind throws FormatError naming the key.
const Json* member(const Json& object, const char* key);
double numberOr(const Json& object, const char* key, double fallback);
int64_t integerOr(const Json& object, const char* key, int64_t fallback);
QString textOr(const Json& object, const char* key, const QString& fallback);
const Json& mapOrEmpty(const Json& object, const char* key);
// The local time of reading, ISO-8601 without zone.
Json nowText();

} // namespace velmora::sharing
