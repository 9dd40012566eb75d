/*
 * Pulls the first uploaded file out of a multipart/form-data body held wholly in memory. formFile
 * takes the boundary from the Content-Type header, then walks from delimiter to delimiter, reading
 * part headers until a file turns up. The same parameter parser serves the request's Content-Type
 * and each part's Content-Disposition. The walk goes on to the closing delimiter even after the
 * file is found, so a truncated body yields nothing.
 */
#include "standin/multipart.h"

#include <QList>

namespace velmora::standin {

namespace {

// A header value's parameters ("type; a=1; b=\"x;y\""), names lower-cased, quotes removed.
struct Parameter {
    QByteArray name;
    QByteArray value;
};

// Sets *head to the lower-cased text before the first ';' and returns the parameters after it.
// Values keep their case, which matters for boundaries.
QList<Parameter> parametersOf(const QByteArray& value, QByteArray* head)
{
    QList<Parameter> out;
    qsizetype i = value.indexOf(';');
    *head = value.left(i < 0 ? value.size() : i).trimmed().toLower();
    while (i >= 0 && i < value.size()) {
        ++i; // past ';'
        const qsizetype eq = value.indexOf('=', i);
        const qsizetype semi = value.indexOf(';', i);
        // A piece without its own '=' is skipped; if no ';' follows, i becomes -1 and the loop
        // ends.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            i = semi;
            continue;
        }
        Parameter p;
        p.name = value.mid(i, eq - i).trimmed().toLower();
        qsizetype at = eq + 1;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) {
            ++at;
        }
        if (at < value.size() && value[at] == '"') {
            ++at;
            while (at < value.size() && value[at] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (value[at] == '\\' && at + 1 < value.size()) {
                    ++at;
                }
                p.value += value[at++];
            }
            // The search starts at the closing quote, so a ';' inside the quotes does not split:
            // b="x;y" stays one value.
            i = value.indexOf(';', at);
        } else {
            i = value.indexOf(';', at);
            p.value = value.mid(at, (i < 0 ? value.size() : i) - at).trimmed();
        }
        out.append(p);
    }
    return out;
}

// The first boundary parameter decides; an empty result means there is no usable one.
QByteArray boundaryOf(const QByteArray& contentType)
{
    QByteArray type;
    for (const Parameter& p : parametersOf(contentType, &type)) {
        if (p.name == "boundary") {
            // RFC 2046: 1 to 70 characters, not ending in a space.
            if (p.value.isEmpty() || p.value.size() > 70 || p.value.endsWith(' ')) {
                return {};
            }
            return p.value;
        }
    }
    return {};
}

} // namespace

bool isFormData(const QByteArray& contentType)
{
    QByteArray type;
    parametersOf(contentType, &type);
    return type == "multipart/form-data";
}

std::optional<FormFile> formFile(const QByteArray& contentType, const QByteArray& body)
{
    if (!isFormData(contentType)) {
        return std::nullopt;
    }
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty()) {
        return std::nullopt;
    }
    // The line break before a delimiter belongs to the delimiter, so it is not counted as file
    // content.
    const QByteArray delimiter = "\r\n--" + boundary;
    // The first delimiter may open the body without the line break before it.
    qsizetype at = body.startsWith(delimiter.mid(2)) ? 0 : body.indexOf(delimiter);
    if (at < 0) {
        return std::nullopt;
    }
    // Steps past the delimiter as it was found. With boundary "X" the full form is 5 bytes, but a
    // body opening with "--X" has only 3 to skip.
    at += at == 0 && !body.startsWith(delimiter) ? delimiter.size() - 2 : delimiter.size();
    std::optional<FormFile> found;
    // At the top of each round, at stands just behind a delimiter.
    for (;;) {
        if (body.mid(at, 2) == "--") {
            return found; // the closing delimiter; an epilogue after it is ignored
        }
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) {
            ++at; // transport padding
        }
        if (body.mid(at, 2) != "\r\n") {
            return std::nullopt;
        }
        at += 2;
        const qsizetype end = body.indexOf(delimiter, at);
        if (end < 0) {
            return std::nullopt; // no closing delimiter: a cut-off body
        }
        const QByteArray part = body.mid(at, end - at);
        at = end + delimiter.size();
        // Later parts are only checked for framing; the first file wins.
        if (found) {
            continue;
        }
        // Headers end at the first empty line; a part with none starts with it.
        const qsizetype blank = part.startsWith("\r\n") ? 0 : part.indexOf("\r\n\r\n");
        if (blank < 0) {
            return std::nullopt;
        }
        bool isFile = false;
        QByteArray type;
        for (const QByteArray& line : part.left(blank).split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                QByteArray disposition;
                for (const Parameter& p : parametersOf(value, &disposition)) {
                    // filename* is the extended form for encoded names; either one marks a file,
                    // even with an empty value.
                    isFile = isFile || p.name == "filename" || p.name == "filename*";
                }
                isFile = isFile && disposition == "form-data";
            } else if (name == "content-type") {
                type = value;
            }
        }
        if (isFile) {
            // Without headers only the empty line's 2 bytes are skipped; otherwise the 4 bytes
            // that end the headers, so a blank of 40 puts the content at 44.
            const qsizetype content = blank == 0 ? 2 : blank + 4;
            found = FormFile { part.mid(content),
                type.isEmpty() || type.size() > 255 ? QByteArray("application/octet-stream")
                                                    : type };
        }
    }
}

} // namespace velmora::standin
