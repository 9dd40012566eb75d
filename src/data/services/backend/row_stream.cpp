/*
 * Keeps listeners supplied with the current rows of a table by reading them again when the
 * realtime channel reports a change. The first listen opens the channel, joining it triggers a
 * read, and the result goes out through the shared `rows` stream. The content of a change is
 * ignored; it only prompts a new select. Callbacks hold State weakly, so an answer that arrives
 * after the RowStream is gone is dropped.
 */
#include "data/services/backend/row_stream.h"

#include "core/platform_errors.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/backend/rest_query.h"

namespace velmora {

namespace {

// A string goes in bare, since dump would put quotes around it; other values use their JSON text,
// such as 5 or true.
QString filterValue(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

} // namespace

struct RowStream::State : std::enable_shared_from_this<State> {
    const BackendClient* client = nullptr;
    RealtimeClient* realtime = nullptr;
    QString table;
    QString primaryKey;
    QString column;
    Json value;
    std::shared_ptr<RealtimeChannel> channel;
    EventStream<std::vector<Json>> rows;
    bool reading = false;
    bool readAgain = false;

    void start()
    {
        // An existing channel means that an earlier listener has started the stream.
        if (channel) {
            return;
        }
        // Shared by all streams, so two on the same table and column still get different channel
        // names, such as rows:t:c:1 and rows:t:c:2.
        static int serial = 0;
        channel
            = realtime->channel(QStringLiteral("rows:%1:%2:%3").arg(table, column).arg(++serial));
        const std::weak_ptr<State> weak = weak_from_this();
        channel->onPostgresChanges(QStringLiteral("*"), table,
            column + QStringLiteral("=eq.") + filterValue(value), [weak](const Json&) {
                if (const auto self = weak.lock()) {
                    self->read();
                }
            });
        channel->subscribe([weak](RealtimeSubscribeStatus status, std::optional<QString> error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (status == RealtimeSubscribeStatus::subscribed) {
                self->read();
            } else if (status != RealtimeSubscribeStatus::closed) {
                self->rows.addError(std::make_exception_ptr(
                    StateError(QStringLiteral("Realtime subscription failed: %1: %2")
                                   .arg(toString(status), error.value_or(QString())))));
            }
        });
    }

    void read()
    {
        // Three changes during one select set the flag three times but cause a single further
        // select, which starts after all of them.
        if (reading) {
            readAgain = true;
            return;
        }
        reading = true;
        readAgain = false;
        Task<RestResult> selecting
            = client->from(table).select().eq(column, value).order(primaryKey).execute();
        const std::weak_ptr<State> weak = weak_from_this();
        selecting.then([weak](const Task<RestResult>& done) {
            const std::exception_ptr failure = done.error();
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Cleared before the listeners run, and on failure too; otherwise later changes would
            // only set readAgain.
            self->reading = false;
            if (failure) {
                self->rows.addError(failure);
            } else {
                const Json& found = done.result().rows;
                self->rows.add(std::vector<Json>(found.begin(), found.end()));
            }
            if (self->readAgain) {
                self->read();
            }
        });
    }
};

RowStream::RowStream(const BackendClient& client, RealtimeClient& realtime, QString table,
    QString primaryKey, QString column, Json value)
    : m_state(std::make_shared<State>())
{
    m_state->client = &client;
    m_state->realtime = &realtime;
    m_state->table = std::move(table);
    m_state->primaryKey = std::move(primaryKey);
    m_state->column = std::move(column);
    m_state->value = std::move(value);
}

RowStream::~RowStream()
{
    if (m_state->channel) {
        m_state->realtime->removeChannel(m_state->channel);
    }
}

Subscription RowStream::listen(EventStream<std::vector<Json>>::DataListener onRows,
    EventStream<std::vector<Json>>::ErrorListener onError)
{
    // Registered before start, so that nothing delivered from there on is missed.
    Subscription subscription = m_state->rows.listen(std::move(onRows), std::move(onError));
    m_state->start();
    return subscription;
}

} // namespace velmora
