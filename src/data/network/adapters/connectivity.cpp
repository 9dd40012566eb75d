/*
 * Reports which kinds of network are active, either from Qt's QNetworkInformation or, where that
 * cannot judge reachability, from the interface list polled every five seconds. Both sources end
 * in read(), whose result is cached in m_last. Signals and timer ticks call refresh(), which reads
 * again and emits on the stream only when the list differs from the cache. The factory has to call
 * start() after construction, because the callbacks need a weak pointer to the finished shared
 * object.
 */
#include "data/network/adapters/connectivity.h"

#include "core/async/scheduler.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace velmora {

namespace {

QString mediumName(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    default:
        return QStringLiteral("other");
    }
}

// Lists the kinds of the interfaces that are both up and running, each kind once and in the
// system's order: two Ethernet cards and one Wi-Fi card give ["ethernet", "wifi"]. The result is
// never empty, as "none" stands in for no match.
QStringList polledInterfaces(bool loopbackCounts)
{
    QStringList kinds;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning)) {
            continue;
        }
        // Loopback is normally up even with no network, so counting it without a local backend
        // would hide a disconnection.
        if (flags.testFlag(QNetworkInterface::IsLoopBack) && !loopbackCounts) {
            continue;
        }
        switch (interface.type()) {
        case QNetworkInterface::Ethernet:
            kinds << QStringLiteral("ethernet");
            break;
        case QNetworkInterface::Wifi:
            kinds << QStringLiteral("wifi");
            break;
        default:
            kinds << QStringLiteral("other");
        }
    }
    kinds.removeDuplicates();
    return kinds.isEmpty() ? QStringList { QStringLiteral("none") } : kinds;
}

class PlatformConnectivity final : public Connectivity,
                                   public std::enable_shared_from_this<PlatformConnectivity> {
public:
    explicit PlatformConnectivity(bool loopbackCounts)
        : m_loopbackCounts(loopbackCounts)
    {
        m_information
            = QNetworkInformation::loadDefaultBackend() ? QNetworkInformation::instance() : nullptr;
        // A backend without reachability could not tell a disconnection, so it is given up for
        // polling. From here on a null m_information means polling.
        if (m_information && !m_information->supports(QNetworkInformation::Feature::Reachability)) {
            m_information = nullptr;
        }
        // Fills the cache before the object is handed out, so current() has a value at once and
        // the first refresh has something to compare with.
        m_last = read();
    }

    void start()
    {
        // shared_from_this() works only once a shared_ptr owns the object, hence not in the
        // constructor. The callbacks hold a weak pointer: a strong one in the timer or the signal
        // connections would keep the object alive, and a late callback now finds nothing to lock
        // and returns.
        std::weak_ptr<PlatformConnectivity> weak = shared_from_this();
        const auto refresh = [weak] {
            if (auto self = weak.lock()) {
                self->refresh();
            }
        };
        if (m_information) {
            QObject::connect(
                m_information, &QNetworkInformation::reachabilityChanged, m_information, refresh);
            QObject::connect(m_information, &QNetworkInformation::transportMediumChanged,
                m_information, refresh);
        } else {
            m_poll = Scheduler::current().periodic(std::chrono::milliseconds(5000), refresh);
        }
    }
    ~PlatformConnectivity() override { m_poll.cancel(); }

    QStringList current() const override { return m_last; }
    Stream<QStringList> changes() const override { return m_changes.stream(); }

private:
    QStringList read() const
    {
        if (!m_information) {
            return polledInterfaces(m_loopbackCounts);
        }
        // Only Disconnected counts as down; an unknown or merely local reachability still reports
        // the transport medium.
        if (m_information->reachability() == QNetworkInformation::Reachability::Disconnected) {
            // NetworkManager knows no network; loopback still reaches a local backend.
            return m_loopbackCounts ? QStringList { QStringLiteral("other") }
                                    : QStringList { QStringLiteral("none") };
        }
        return { mediumName(m_information->transportMedium()) };
    }
    void refresh()
    {
        const QStringList next = read();
        if (next != m_last) {
            // Stored before it is emitted, so a listener that calls current() sees the new list.
            // The comparison respects order, so a reordered list is a change too.
            m_last = next;
            m_changes.add(next);
        }
    }

    bool m_loopbackCounts;
    QNetworkInformation* m_information = nullptr;
    QStringList m_last;
    TimerHandle m_poll;
    StreamController<QStringList> m_changes;
};

} // namespace

std::shared_ptr<Connectivity> Connectivity::platform(bool loopbackCounts)
{
    auto connectivity = std::make_shared<PlatformConnectivity>(loopbackCounts);
    connectivity->start();
    return connectivity;
}

} // namespace velmora
