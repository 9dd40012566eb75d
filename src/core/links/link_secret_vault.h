#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <unordered_map>

namespace velmora {

// Keeps the fragment of an incoming link (a share key or an invite token) out of router
// locations: the dispatcher deposits it, the route that needs it takes it out once, or, for an
// invite token, reads it as often as the route is built again (a sign-up on the way rebuilds it)
// until the join is done or refused. Memory only, never written anywhere. UI thread only.
class LinkSecretVault {
public:
    static LinkSecretVault& instance();

    // Stores the fragment of `uri` under its key; an empty fragment changes nothing.
    void deposit(const QUrl& uri);
    // Stores `fragment` under `key` (a location's path and query); an empty fragment changes
    // nothing.
    void depositKey(const QString& key, const QString& fragment);
    // Removes and returns the fragment stored under the key of `uri`.
    std::optional<QString> take(const QUrl& uri);
    // The path, then "?" and the query when there is one; never the fragment.
    static QString keyFor(const QUrl& uri);
    // The same key from a location's encoded path and query text.
    static QString keyFor(const QString& path, const QString& query);
    std::optional<QString> takeKey(const QString& key);
    // The fragment stored under `key`, left in place.
    std::optional<QString> readKey(const QString& key) const;
    // Forgets the fragment stored under `key`.
    void discardKey(const QString& key) { m_entries.erase(key); }

    void clearForTesting() { m_entries.clear(); }

private:
    LinkSecretVault() = default;
    std::unordered_map<QString, QString> m_entries;
};

} // namespace velmora
