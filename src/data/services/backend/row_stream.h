#pragma once

#include "core/async/event_stream.h"
#include "core/json.h"
#include "core/subscription.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora {

class BackendClient;
class RealtimeClient;

// The full list of a table's rows whose `column` equals `value`, ordered by `primaryKey`: read
// when the channel is joined (again after each rejoin) and again after every change it reports.
// Changes that arrive while a read runs are served by one more read after it. A failed read,
// a channel error or a join time-out goes to the error listeners; the stream goes on with the
// next change. The channel is left when the stream goes. UI thread; both clients outlive it.
class RowStream {
public:
    RowStream(const BackendClient& client, RealtimeClient& realtime, QString table,
        QString primaryKey, QString column, Json value);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // The first listener joins the channel; later ones hear the following deliveries.
    [[nodiscard]] Subscription listen(EventStream<std::vector<Json>>::DataListener onRows,
        EventStream<std::vector<Json>>::ErrorListener onError = {});

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmora
