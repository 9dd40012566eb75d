#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace velmora {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request as the backend client builds it.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

    // Sets `name` (case-insensitive), replacing an earlier value.
    void setHeader(const QByteArray& name, const QByteArray& value);
};

// The whole answer of one request: any status, including error statuses (those are answers,
// not failures; only a connection that fails raises).
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;

    // The first value of `name` (case-insensitive).
    std::optional<QByteArray> header(const QByteArray& name) const;
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

} // namespace velmora
