#pragma once

#include "core/async/broadcast_stream.h"
#include "core/state/future_provider.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velmora::state {

// The notifier of a holder that follows a broadcast stream: loading until the stream's first
// value, then each later value; an ended stream keeps the last value. The stream comes from
// `source`, called at each build with the build's ref (so it may read other holders); the
// subscription ends with the build. Declared as
//   inline const StreamProvider<Health> healthProvider{Lifetime::kept,
//       StreamNotifier<Health>::from([](const Ref& ref) { return ref.read(monitor)->changes(); })};
template<typename T> class StreamNotifier final : public AsyncNotifier<T> {
public:
    using Source = std::function<Stream<T>(const Ref&)>;

    explicit StreamNotifier(Source source)
        : m_source(std::move(source))
    {
    }

    // The notifier factory for a StreamProvider declaration.
    static std::function<std::shared_ptr<StreamNotifier>()> from(Source source)
    {
        return [source = std::move(source)] { return std::make_shared<StreamNotifier>(source); };
    }

    Task<T> build() override
    {
        const Completer<T> first;
        auto latest = std::make_shared<std::optional<T>>();
        const Ref& ref = this->ref();
        auto subscription = std::make_shared<Subscription>(m_source(ref).listen(
            [this, first, latest](const T& value) { deliver(first, latest, value); }));
        ref.onDispose([subscription] { subscription->reset(); });
        return first.task();
    }

private:
    void deliver(
        const Completer<T>& first, const std::shared_ptr<std::optional<T>>& latest, const T& value)
    {
        const bool firstValue = !latest->has_value();
        *latest = value;
        if (!firstValue) {
            if (!first.task().isReady() || !this->hasState() || this->state().isLoading()) {
                return; // the catch-up below publishes it once the first value has landed
            }
            this->setState(AsyncValue<T>::data(value));
            return;
        }
        first.complete(value);
        // Values that arrive before the build's outcome is published are caught up right after
        // it (this continuation runs after the holder's own).
        first.task().then([this, latest, keep = this->keepAlive()](const Task<T>&) {
            if (this->mounted() && latest->has_value() && this->hasState()
                && !(this->state().value() == *latest)) {
                this->setState(AsyncValue<T>::data(**latest));
            }
        });
    }

    Source m_source;
};

template<typename T> using StreamProvider = AsyncNotifierProvider<StreamNotifier<T>>;

} // namespace velmora::state
