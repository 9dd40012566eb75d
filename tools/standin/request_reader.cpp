/*
 * Cuts the HTTP/1.x requests of one connection out of bytes that arrive in pieces of any size. The
 * reader takes a head from the buffer, checks it, then collects a body by length or by chunks.
 * Stage, remaining count and half-built request are kept between calls, so a call that runs out of
 * bytes returns NeedMore and a later one resumes there. A finished request returns the reader to
 * the head stage, while a refusal is final.
 */
#include "standin/request_reader.h"

#include <algorithm>

namespace velmora::standin {

// Splits on the line feed alone; trimming takes off the carriage return. On false the request may
// already be partly filled, so callers drop it.
bool parseRequestHead(const QByteArray& head, HttpRequest& request)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) {
        return false;
    }
    const QList<QByteArray> parts = lines[0].trimmed().split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
        return false;
    }
    request.method = parts[0];
    request.target = parts[1];
    if (!request.target.startsWith('/')) {
        return false;
    }
    const qsizetype q = request.target.indexOf('?');
    // The query is cut off before decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?c=1" gives path "/a?b" and query "c=1".
    const QByteArray rawPath = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
    request.path = QByteArray::fromPercentEncoding(rawPath);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon as well as one with an empty name.
        if (colon <= 0) {
            return false;
        }
        // Names are stored in lower case, and a repeated field gets an entry of its own.
        request.headers.emplace_back(
            line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return true;
}

RequestReader::Outcome RequestReader::refuse(int status, const QByteArray& body)
{
    // Once this is set, later bytes are not parsed, because the start of a following request is no
    // longer known.
    m_refused = true;
    m_buffer.clear();
    Outcome o;
    o.status = Status::Refused;
    o.refusal = status;
    o.refusalBody = body;
    return o;
}

RequestReader::Outcome RequestReader::complete()
{
    Outcome o;
    o.status = Status::Complete;
    o.request = std::move(m_request);
    // The buffer is left alone here: it may already hold the start of the next request.
    m_stage = Stage::Head;
    m_remaining = 0;
    return o;
}

RequestReader::Outcome RequestReader::next()
{
    if (m_refused) {
        return refuse(400, R"({"message":"Malformed request"})");
    }
    bool sendContinue = false;
    if (m_stage == Stage::Head) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        // The limit holds however the head arrives, in one read or in many.
        if ((end < 0 && m_buffer.size() > kMaxHeadBytes) || end > kMaxHeadBytes) {
            return refuse(431, R"({"message":"Request header too large"})");
        }
        if (end < 0) {
            return {};
        }
        auto request = std::make_shared<HttpRequest>();
        if (!parseRequestHead(m_buffer.left(end), *request)) {
            return refuse(400, R"({"message":"Malformed request"})");
        }
        m_buffer.remove(0, end + 4);
        const bool chunked = request->header("transfer-encoding").toLower().contains("chunked");
        bool lengthOk = true;
        const QByteArray lengthText = request->header("content-length");
        const qlonglong length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
        if (!chunked && (!lengthOk || length < 0)) {
            return refuse(400, R"({"message":"Invalid Content-Length"})");
        }
        // Tested on the announced length, so an oversized body is refused before it is collected.
        if (!chunked && length > kMaxBodyBytes) {
            return refuse(413, R"({"message":"Request body too large"})");
        }
        m_request = request;
        m_stage = chunked ? Stage::ChunkSize : Stage::Body;
        m_remaining = chunked ? 0 : length;
        // Set only in the call that parses the head, so the go-ahead is asked for at most once per
        // request.
        sendContinue = request->header("expect").toLower() == "100-continue";
    }
    if (m_stage == Stage::Body) {
        if (m_buffer.size() < m_remaining) {
            Outcome o;
            o.sendContinue = sendContinue; // the rest of the body comes in later reads
            return o;
        }
        m_request->body = m_buffer.left(m_remaining);
        m_buffer.remove(0, m_remaining);
        return complete();
    }
    Outcome o = readChunked();
    // A body that has already come in full, or was refused, needs no go-ahead.
    o.sendContinue = sendContinue && o.status == Status::NeedMore;
    return o;
}

RequestReader::Outcome RequestReader::readChunked()
{
    constexpr qsizetype kMaxChunkLine = 1024;
    const QByteArray malformed = R"({"message":"Malformed chunked body"})";
    QByteArray& body = m_request->body;
    while (true) {
        if (m_stage == Stage::ChunkData) {
            // With 10 bytes due and 4 buffered, 4 are moved and 6 remain for the next call.
            const qsizetype take = std::min(m_remaining, m_buffer.size());
            body += m_buffer.left(take);
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining > 0) {
                return {};
            }
            m_stage = Stage::ChunkEnd;
        }
        if (m_stage == Stage::ChunkEnd) {
            if (m_buffer.size() < 2) {
                return {};
            }
            if (!m_buffer.startsWith("\r\n")) {
                return refuse(400, malformed);
            }
            m_buffer.remove(0, 2);
            m_stage = Stage::ChunkSize;
        }
        const qsizetype lineEnd = m_buffer.indexOf("\r\n");
        const qsizetype lineLimit = m_stage == Stage::Trailer ? kMaxHeadBytes : kMaxChunkLine;
        if ((lineEnd < 0 && m_buffer.size() > lineLimit) || lineEnd > lineLimit) {
            return refuse(400, malformed);
        }
        if (lineEnd < 0) {
            return {};
        }
        const QByteArray line = m_buffer.left(lineEnd);
        m_buffer.remove(0, lineEnd + 2);
        if (m_stage == Stage::Trailer) {
            if (line.isEmpty()) {
                return complete();
            }
            continue; // trailer fields are not used
        }
        const qsizetype extension = line.indexOf(';');
        const QByteArray sizeText = (extension < 0 ? line : line.left(extension)).trimmed();
        // Eight hex digits give at most 4294967295, so the sum with the body size below cannot
        // overflow. "1a;x=1" gives 26.
        bool ok = !sizeText.isEmpty() && sizeText.size() <= 8;
        const qlonglong size = ok ? sizeText.toLongLong(&ok, 16) : 0;
        if (!ok || size < 0) {
            return refuse(400, malformed);
        }
        if (body.size() + size > kMaxBodyBytes) {
            return refuse(413, R"({"message":"Request body too large"})");
        }
        // Size 0 ends the data; trailer lines are then skipped up to the empty one.
        m_stage = size == 0 ? Stage::Trailer : Stage::ChunkData;
        m_remaining = size;
    }
}

} // namespace velmora::standin
