#pragma once

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>

namespace velmora {

// The kinds of app links, in their fixed order.
enum class AppLinkKind {
    unknown,
    passwordReset,
    authCallback,
    communityProfile,
    communityPost,
    strategyData,
    cloudShare,
    teamJoin,
};

// A parsed app link: one of eight kinds with its fields, an immutable value. The text form holds
// share keys and invite tokens: it is for equality checks and tests, never for logs, analytics
// or error messages.
class AppLink {
public:
    static AppLink unknown(QUrl uri);
    static AppLink passwordReset(QUrl uri);
    static AppLink authCallback(QUrl uri);
    // The same from the URI's text, read as a QUrl only when `uri()` is asked.
    static AppLink unknown(QString uriText);
    static AppLink passwordReset(QString uriText);
    static AppLink authCallback(QString uriText);
    static AppLink communityProfile(QString userId);
    static AppLink communityPost(QString postId);
    static AppLink strategyData(QString dataB64);
    static AppLink cloudShare(QString shareId, QString keyB64);
    static AppLink teamJoin(QString teamId, QString tokenB64);

    AppLinkKind kind() const { return m_kind; }
    // The parsed URI of the unknown, password-reset and auth-callback kinds; empty otherwise.
    QUrl uri() const { return m_uri.isEmpty() ? QUrl() : QUrl(m_uri); }
    // The fields by kind; empty for the kinds without them.
    QString userId() const { return pick(AppLinkKind::communityProfile, m_first); }
    QString postId() const { return pick(AppLinkKind::communityPost, m_first); }
    QString dataB64() const { return pick(AppLinkKind::strategyData, m_first); }
    QString shareId() const { return pick(AppLinkKind::cloudShare, m_first); }
    QString keyB64() const { return pick(AppLinkKind::cloudShare, m_second); }
    QString teamId() const { return pick(AppLinkKind::teamJoin, m_first); }
    QString tokenB64() const { return pick(AppLinkKind::teamJoin, m_second); }

    // "AppLink.teamJoin(teamId: t1, tokenB64: k)" and so on.
    QString toString() const;
    // The kind's name alone ("teamJoin"): the only part of a link that events may carry.
    static QString kindName(AppLinkKind kind);

    friend bool operator==(const AppLink& a, const AppLink& b)
    {
        return a.m_kind == b.m_kind && a.m_uri == b.m_uri && a.m_first == b.m_first
            && a.m_second == b.m_second;
    }
    std::size_t hash() const;

private:
    AppLink(AppLinkKind kind, QString uri, QString first, QString second);
    QString pick(AppLinkKind kind, const QString& value) const
    {
        return m_kind == kind ? value : QString();
    }

    AppLinkKind m_kind;
    QString m_uri;
    QString m_first;
    QString m_second;
};

// Turns URIs and pasted texts into app links: links of the "velmora" scheme name their kind in
// the host, web links on the product's web domain (also with "www.") in the first path segment;
// the older web host takes only the open form. Stateless.
class AppLinkParser {
public:
    // Trims the text and reads it as a URI; none when it is not one.
    static std::optional<AppLink> tryParse(const QString& text);
    // Never fails: what the rules do not recognise is an unknown link.
    static AppLink parse(const QUrl& uri);
};

} // namespace velmora
