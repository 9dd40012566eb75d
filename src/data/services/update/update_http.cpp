/*
 * Runs one HTTP GET on a heap object that lives until its transfer ends and then deletes itself.
 * The reply's signals drive it: the head goes to onHead, each piece of the body to onChunk, and
 * the end of the reply settles the task. One timer covers both waits, first for the head and then
 * for the next piece. Success and failure both set m_ended, after which late signals and timers do
 * nothing.
 */
#include "data/services/update/update_http.h"

#include "core/async/scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace velmora {

namespace {

// Owns the reply for one transfer and completes the task once, however it ends.
class UpdateGet final : public QObject {
public:
    UpdateGet(QNetworkReply* reply, UpdateGetLimits limits,
        std::function<void(int, std::optional<qint64>)> onHead,
        std::function<void(QByteArrayView)> onChunk)
        : m_reply(reply)
        , m_limits(limits)
        , m_onHead(std::move(onHead))
        , m_onChunk(std::move(onChunk))
    {
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { head(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { body(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
        arm(m_limits.head, "response head timed out");
    }
    ~UpdateGet() override { m_timer.cancel(); }

    Task<void> task() const { return m_done.task(); }

private:
    // Replaces the running timer, so the gap limit counts from the latest piece and not from the
    // start: with a gap of 30 s, a body that sends something every 20 s can run for minutes.
    void arm(std::chrono::milliseconds limit, const char* text)
    {
        m_timer.cancel();
        QPointer<UpdateGet> self(this);
        m_timer = Scheduler::current().singleShot(limit, [self, text] {
            if (self)
                self->fail(std::make_exception_ptr(UpdateTransportError(text)));
        });
    }

    // True means that the transfer goes on, not that the head is known; body() therefore tests
    // m_headSeen as well.
    bool head()
    {
        if (m_headSeen || m_ended)
            return !m_ended;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true;
        // Set before the callback runs, because body() and finished() call head() again and onHead
        // must not see a second call.
        m_headSeen = true;
        std::optional<qint64> declared;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            declared = length.toLongLong();
        try {
            m_onHead(status.toInt(), declared);
        } catch (...) {
            fail(std::current_exception());
            return false;
        }
        arm(m_limits.gap, "body timed out");
        return true;
    }

    void body()
    {
        if (m_ended || !head() || !m_headSeen)
            return;
        const QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty())
            return;
        try {
            m_onChunk(QByteArrayView(chunk));
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        if (!m_ended)
            arm(m_limits.gap, "body timed out");
    }

    void finished()
    {
        if (m_ended)
            return;
        // An HTTP error such as 404 also sets error(), but it has a status, so it goes on to
        // onHead, which decides about it.
        const bool transport = m_reply->error() != QNetworkReply::NoError
            && !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (transport) {
            fail(std::make_exception_ptr(
                UpdateTransportError(m_reply->errorString().toStdString())));
            return;
        }
        if (!head())
            return;
        // Hands over what is still buffered before the task completes.
        body();
        if (m_ended)
            return;
        // Qt numbers content errors from ContentAccessDenied (201) upward, so a 404 (203)
        // completes normally, while a connection closed in mid-body (2) fails.
        if (m_reply->error() != QNetworkReply::NoError
            && m_reply->error() < QNetworkReply::ContentAccessDenied) {
            fail(std::make_exception_ptr(
                UpdateTransportError(m_reply->errorString().toStdString())));
            return;
        }
        m_ended = true;
        m_timer.cancel();
        m_done.complete();
        // Deferred, since this runs inside a signal of the reply, which is a child of this object.
        deleteLater();
    }

    void fail(std::exception_ptr error)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_timer.cancel();
        // Must precede abort(), which emits finished() at once and would call back into this
        // object.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_done.completeError(error);
        deleteLater();
    }

    QNetworkReply* m_reply;
    UpdateGetLimits m_limits;
    std::function<void(int, std::optional<qint64>)> m_onHead;
    std::function<void(QByteArrayView)> m_onChunk;
    Completer<void> m_done;
    TimerHandle m_timer;
    bool m_headSeen = false;
    bool m_ended = false;
};

} // namespace

Task<void> streamUpdateGet(QNetworkAccessManager& network, QNetworkRequest request,
    UpdateGetLimits limits, std::function<void(int, std::optional<qint64>)> onHead,
    std::function<void(QByteArrayView)> onChunk)
{
    // A 3xx answer then reaches onHead as a plain status.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    auto* get = new UpdateGet(network.get(request), limits, std::move(onHead), std::move(onChunk));
    return get->task();
}

} // namespace velmora
