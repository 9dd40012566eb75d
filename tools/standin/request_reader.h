#pragma once

#include "standin/http_server.h"

#include <QByteArray>
#include <memory>

namespace velmora::standin {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;

// Parses the head of a request (request line and header fields); false when it is malformed.
bool parseRequestHead(const QByteArray& head, HttpRequest& request);

// Reads the requests of one connection from bytes as they arrive, in pieces of any size: heads,
// bodies of a given length and chunked bodies, with the head and body limits.
class RequestReader {
public:
    enum class Status { NeedMore, Complete, Refused };
    struct Outcome {
        Status status = Status::NeedMore;
        std::shared_ptr<HttpRequest> request; // Complete
        int refusal = 0; // Refused: the status to answer before closing
        QByteArray refusalBody;
        bool sendContinue = false; // the client waits for "100 Continue" before its body
    };

    void append(const QByteArray& bytes) { m_buffer += bytes; }
    // Takes the next request out of what was appended, as far as it has come.
    Outcome next();
    // Bytes of an unfinished request are held (an idle connection holds none).
    bool midRequest() const { return m_stage != Stage::Head || !m_buffer.isEmpty(); }
    bool hasBufferedBytes() const { return !m_buffer.isEmpty(); }

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };
    Outcome refuse(int status, const QByteArray& body);
    Outcome complete();
    Outcome readChunked();

    QByteArray m_buffer; // bytes appended and not yet taken
    Stage m_stage = Stage::Head;
    std::shared_ptr<HttpRequest> m_request; // the request being read, after its head
    qsizetype m_remaining = 0; // body bytes, or bytes of the current chunk, still to come
    bool m_refused = false;
};

} // namespace velmora::standin
