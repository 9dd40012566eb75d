/*
 * Keeps link fragments in one process-wide map keyed by path and query. The overloads that take a
 * URL build the key in fully encoded form, so callers that pass a key as text reach the same entry
 * only with the same encoding.
 */
#include "core/links/link_secret_vault.h"

namespace velmora {

LinkSecretVault& LinkSecretVault::instance()
{
    static LinkSecretVault vault;
    return vault;
}

QString LinkSecretVault::keyFor(const QString& path, const QString& query)
{
    // Path "/join" with query "a=1" gives "/join?a=1"; without a query the key is "/join".
    return query.isEmpty() ? path : path + QLatin1Char('?') + query;
}

QString LinkSecretVault::keyFor(const QUrl& uri)
{
    return keyFor(uri.path(QUrl::FullyEncoded), uri.query(QUrl::FullyEncoded));
}

void LinkSecretVault::deposit(const QUrl& uri)
{
    depositKey(keyFor(uri), uri.fragment(QUrl::FullyEncoded));
}

void LinkSecretVault::depositKey(const QString& key, const QString& fragment)
{
    if (fragment.isEmpty())
        return;
    // A second deposit under the same key replaces the fragment still waiting there.
    m_entries[key] = fragment;
}

std::optional<QString> LinkSecretVault::take(const QUrl& uri)
{
    return takeKey(keyFor(uri));
}

std::optional<QString> LinkSecretVault::takeKey(const QString& key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    // Moved out first, because the erase destroys the entry.
    QString fragment = std::move(found->second);
    m_entries.erase(found);
    return fragment;
}

std::optional<QString> LinkSecretVault::readKey(const QString& key) const
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

} // namespace velmora
