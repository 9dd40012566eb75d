#include "box_store/binary/box_value.h"

#include "core/platform_errors.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <unordered_set>

namespace velmora::box_store {

BoxMap::BoxMap(std::initializer_list<Entry> entries)
{
    for (const auto& e : entries)
        set(e.first, e.second);
}

void BoxMap::set(BoxValue key, BoxValue value)
{
    const size_t hash = key.hash();
    const auto [first, last] = m_index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (m_entries[it->second].first == key) {
            m_entries[it->second].second = std::move(value);
            return;
        }
    }
    m_index.emplace(hash, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(value));
}

const BoxValue* BoxMap::find(const BoxValue& key) const
{
    const auto [first, last] = m_index.equal_range(key.hash());
    for (auto it = first; it != last; ++it)
        if (m_entries[it->second].first == key)
            return &m_entries[it->second].second;
    return nullptr;
}

size_t BoxMap::size() const
{
    return m_entries.size();
}

bool BoxMap::operator==(const BoxMap& other) const
{
    if (size() != other.size())
        return false;
    return std::all_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        const BoxValue* v = other.find(e.first);
        return v && *v == e.second;
    });
}

bool AnySet::operator==(const AnySet& other) const
{
    if (items.size() != other.items.size())
        return false;
    return std::all_of(items.begin(), items.end(), [&](const BoxValue& v) {
        return std::find(other.items.begin(), other.items.end(), v) != other.items.end();
    });
}

BoxValue::BoxValue(std::vector<BoxValue> list)
    : m_value(std::make_shared<const std::vector<BoxValue>>(std::move(list)))
{
}

BoxValue::BoxValue(BoxMap map)
    : m_value(std::make_shared<const BoxMap>(std::move(map)))
{
}

BoxValue BoxValue::intList(std::vector<int64_t> v)
{
    BoxValue r;
    r.m_value = std::make_shared<const std::vector<int64_t>>(std::move(v));
    return r;
}

BoxValue BoxValue::doubleList(std::vector<double> v)
{
    BoxValue r;
    r.m_value = std::make_shared<const std::vector<double>>(std::move(v));
    return r;
}

BoxValue BoxValue::boolList(std::vector<bool> v)
{
    BoxValue r;
    r.m_value = std::make_shared<const std::vector<bool>>(std::move(v));
    return r;
}

BoxValue BoxValue::stringList(QStringList v)
{
    BoxValue r;
    r.m_value = std::move(v);
    return r;
}

BoxValue BoxValue::list(std::vector<BoxValue> v)
{
    return BoxValue(std::move(v));
}

BoxValue BoxValue::map(BoxMap v)
{
    return BoxValue(std::move(v));
}

BoxValue BoxValue::boxList(BoxListRef v)
{
    BoxValue r;
    r.m_value = std::make_shared<const BoxListRef>(std::move(v));
    return r;
}

BoxValue BoxValue::intSet(const std::vector<int64_t>& v)
{
    std::vector<int64_t> out;
    std::unordered_set<int64_t> seen;
    for (int64_t x : v)
        if (seen.insert(x).second)
            out.push_back(x);
    BoxValue r;
    r.m_value = std::make_shared<const IntSet>(IntSet { std::move(out) });
    return r;
}

BoxValue BoxValue::doubleSet(const std::vector<double>& v)
{
    std::vector<double> out;
    std::unordered_set<double> seen;
    for (double x : v)
        if (seen.insert(x).second)
            out.push_back(x);
    BoxValue r;
    r.m_value = std::make_shared<const DoubleSet>(DoubleSet { std::move(out) });
    return r;
}

BoxValue BoxValue::stringSet(const QStringList& v)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& s : v) {
        if (!seen.contains(s)) {
            seen.insert(s);
            out.push_back(s);
        }
    }
    BoxValue r;
    r.m_value = std::make_shared<const StringSet>(StringSet { std::move(out) });
    return r;
}

BoxValue BoxValue::set(const std::vector<BoxValue>& v)
{
    // A map from element to nothing keeps the first of equal elements, in order.
    BoxMap seen;
    for (const BoxValue& x : v)
        if (!seen.find(x))
            seen.set(x, {});
    std::vector<BoxValue> out;
    out.reserve(seen.size());
    for (const auto& entry : seen.entries())
        out.push_back(entry.first);
    BoxValue r;
    r.m_value = std::make_shared<const AnySet>(AnySet { std::move(out) });
    return r;
}

QString BoxValue::kindName(Kind kind)
{
    static const char* const names[] = { "Null", "int", "double", "bool", "String", "Uint8List",
        "List<int>", "List<double>", "List<bool>", "List<String>", "List", "Map", "BoxList",
        "Set<int>", "Set<double>", "Set<String>", "Set", "Object" };
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

void BoxValue::throwNotA(Kind expected) const
{
    throw FormatError(QStringLiteral("Expected a value of type %1 but found %2")
                          .arg(kindName(expected), kindName(kind())));
}

template<typename T> const T& BoxValue::as(Kind k) const
{
    if (kind() != k)
        throwNotA(k);
    return std::get<T>(m_value);
}

int64_t BoxValue::toInt() const
{
    return as<int64_t>(Kind::Int);
}
double BoxValue::toDouble() const
{
    return as<double>(Kind::Double);
}
double BoxValue::toNumber() const
{
    if (kind() == Kind::Int)
        return static_cast<double>(toInt());
    return toDouble();
}
bool BoxValue::toBool() const
{
    return as<bool>(Kind::Bool);
}
const QString& BoxValue::toString() const
{
    return as<QString>(Kind::String);
}
const std::vector<int64_t>& BoxValue::toIntList() const
{
    return *as<Shared<std::vector<int64_t>>>(Kind::IntList);
}
const std::vector<double>& BoxValue::toDoubleList() const
{
    return *as<Shared<std::vector<double>>>(Kind::DoubleList);
}
const std::vector<bool>& BoxValue::toBoolList() const
{
    return *as<Shared<std::vector<bool>>>(Kind::BoolList);
}
const QStringList& BoxValue::toStringList() const
{
    return as<QStringList>(Kind::StringList);
}
const std::vector<BoxValue>& BoxValue::toList() const
{
    return *as<Shared<std::vector<BoxValue>>>(Kind::List);
}
const BoxMap& BoxValue::toMap() const
{
    return *as<Shared<BoxMap>>(Kind::Map);
}
const BoxListRef& BoxValue::toBoxList() const
{
    return *as<Shared<BoxListRef>>(Kind::BoxList);
}
const IntSet& BoxValue::toIntSet() const
{
    return *as<Shared<IntSet>>(Kind::IntSet);
}
const DoubleSet& BoxValue::toDoubleSet() const
{
    return *as<Shared<DoubleSet>>(Kind::DoubleSet);
}
const StringSet& BoxValue::toStringSet() const
{
    return *as<Shared<StringSet>>(Kind::StringSet);
}
const AnySet& BoxValue::toSet() const
{
    return *as<Shared<AnySet>>(Kind::Set);
}
const BoxObject& BoxValue::toObject() const
{
    return as<BoxObject>(Kind::Object);
}

bool BoxValue::operator==(const BoxValue& other) const
{
    if (kind() != other.kind())
        return false;
    return std::visit(
        [&](const auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            const auto& b = std::get<T>(other.m_value);
            if constexpr (std::is_same_v<T, std::monostate>)
                return true;
            else if constexpr (requires {
                                   a.get();
                                   *a == *b;
                               })
                return a == b || *a == *b;
            else
                return a == b;
        },
        m_value);
}

size_t BoxValue::hash() const
{
    const size_t k = static_cast<size_t>(kind()) * 0x9e3779b97f4a7c15ULL;
    switch (kind()) {
    case Kind::Int:
        return k ^ qHash(toInt());
    case Kind::Double:
        return k ^ std::hash<double>()(toDouble());
    case Kind::Bool:
        return k ^ (toBool() ? 1u : 0u);
    case Kind::String:
        return k ^ qHash(toString());
    case Kind::Bytes:
        return k ^ qHash(toBytes());
    case Kind::Object:
        return k ^ toObject().hash();
    default:
        return k;
    }
}

} // namespace velmora::box_store
