#pragma once

#include "box_store/binary/box_key.h"
#include "box_store/binary/box_object.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

namespace velmora::box_store {

class BoxValue;

// Ordered map of a stored value: keeps pairs in insertion order; setting a key that is already
// present replaces its value in place.
class BoxMap {
public:
    using Entry = std::pair<BoxValue, BoxValue>;
    BoxMap() = default;
    BoxMap(std::initializer_list<Entry> entries);
    void set(BoxValue key, BoxValue value);
    const BoxValue* find(const BoxValue& key) const;
    size_t size() const;
    const std::vector<Entry>& entries() const { return m_entries; }
    // Equal when both hold the same pairs, whatever their order.
    bool operator==(const BoxMap& other) const;

private:
    std::vector<Entry> m_entries;
    // Positions by key hash, so that reading a large map stays linear.
    std::unordered_multimap<size_t, size_t> m_index;
};

// A stored list of entries of another box (kept as that box's name and keys).
struct BoxListRef {
    QString boxName;
    std::vector<BoxKey> keys;
    friend bool operator==(const BoxListRef&, const BoxListRef&) = default;
};

// Sets keep the order in which elements were first added; repeated elements collapse.
struct IntSet {
    std::vector<int64_t> items;
    friend bool operator==(const IntSet&, const IntSet&) = default;
};
struct DoubleSet {
    std::vector<double> items;
    friend bool operator==(const DoubleSet&, const DoubleSet&) = default;
};
struct StringSet {
    QStringList items;
    friend bool operator==(const StringSet&, const StringSet&) = default;
};
struct AnySet {
    std::vector<BoxValue> items;
    bool operator==(const AnySet& other) const;
};

// One value a box can hold: null, numbers, booleans, strings, byte lists, typed lists, lists,
// maps, sets and objects of registered classes. Copies are cheap: containers are shared and
// immutable once built, the way a box hands out the very value it holds.
class BoxValue {
public:
    enum class Kind {
        Null,
        Int,
        Double,
        Bool,
        String,
        Bytes,
        IntList,
        DoubleList,
        BoolList,
        StringList,
        List,
        Map,
        BoxList,
        IntSet,
        DoubleSet,
        StringSet,
        Set,
        Object
    };

    BoxValue() = default;
    BoxValue(std::nullptr_t) { }
    template<std::integral T>
    requires(!std::same_as<T, bool>) BoxValue(T v)
        : m_value(static_cast<int64_t>(v))
    {
    }
    BoxValue(double v)
        : m_value(v)
    {
    }
    BoxValue(bool v)
        : m_value(v)
    {
    }
    BoxValue(QString v)
        : m_value(std::move(v))
    {
    }
    BoxValue(const char* v)
        : m_value(QString::fromUtf8(v))
    {
    }
    BoxValue(BoxObject v)
        : m_value(std::move(v))
    {
    }
    BoxValue(std::vector<BoxValue> list);
    BoxValue(BoxMap map);

    static BoxValue bytes(QByteArray v)
    {
        return BoxValue(std::in_place_type<QByteArray>, std::move(v));
    }
    static BoxValue intList(std::vector<int64_t> v);
    static BoxValue doubleList(std::vector<double> v);
    static BoxValue boolList(std::vector<bool> v);
    static BoxValue stringList(QStringList v);
    static BoxValue list(std::vector<BoxValue> v);
    static BoxValue map(BoxMap v);
    static BoxValue boxList(BoxListRef v);
    // The set builders drop repeated elements, keeping the first.
    static BoxValue intSet(const std::vector<int64_t>& v);
    static BoxValue doubleSet(const std::vector<double>& v);
    static BoxValue stringSet(const QStringList& v);
    static BoxValue set(const std::vector<BoxValue>& v);
    template<typename T> static BoxValue object(T v)
    {
        return BoxValue(BoxObject::of<T>(std::move(v)));
    }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Accessors: the value of that kind; throw FormatError naming the kinds on a mismatch.
    int64_t toInt() const;
    double toDouble() const;
    // An integer or a floating-point number, as a double.
    double toNumber() const;
    bool toBool() const;
    const QString& toString() const;
    const QByteArray& toBytes() const
    {
        // Read once per value a scan hands out: the match stays inline.
        if (const auto* bytes = std::get_if<QByteArray>(&m_value)) [[likely]]
            return *bytes;
        throwNotA(Kind::Bytes);
    }
    const std::vector<int64_t>& toIntList() const;
    const std::vector<double>& toDoubleList() const;
    const std::vector<bool>& toBoolList() const;
    const QStringList& toStringList() const;
    const std::vector<BoxValue>& toList() const;
    const BoxMap& toMap() const;
    const BoxListRef& toBoxList() const;
    const IntSet& toIntSet() const;
    const DoubleSet& toDoubleSet() const;
    const StringSet& toStringSet() const;
    const AnySet& toSet() const;
    const BoxObject& toObject() const;
    // The object as T, or null when the value is no object of that type.
    template<typename T> const T* objectAs() const
    {
        return kind() == Kind::Object ? toObject().get<T>() : nullptr;
    }

    static QString kindName(Kind kind);
    // Deep equality; doubles compare exactly; objects by their own ==.
    bool operator==(const BoxValue& other) const;
    size_t hash() const;

private:
    template<typename T, typename... Args>
    explicit BoxValue(std::in_place_type_t<T> kind, Args&&... args)
        : m_value(kind, std::forward<Args>(args)...)
    {
    }
    template<typename T> using Shared = std::shared_ptr<const T>;
    std::variant<std::monostate, int64_t, double, bool, QString, QByteArray,
        Shared<std::vector<int64_t>>, Shared<std::vector<double>>, Shared<std::vector<bool>>,
        QStringList, Shared<std::vector<BoxValue>>, Shared<BoxMap>, Shared<BoxListRef>,
        Shared<IntSet>, Shared<DoubleSet>, Shared<StringSet>, Shared<AnySet>, BoxObject>
        m_value;

    template<typename T> const T& as(Kind kind) const;
    [[noreturn]] void throwNotA(Kind expected) const;
};

struct BoxValueHash {
    size_t operator()(const BoxValue& value) const { return value.hash(); }
};

} // namespace velmora::box_store
