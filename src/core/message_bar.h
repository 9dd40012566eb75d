#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace velmora {

// A short floating message at the bottom of a screen, with one action that hides it.
struct MessageBarRequest {
    QString text;
    int64_t color = 0xFFE53935; // background, 0xAARRGGBB
    QString actionLabel;
    std::chrono::milliseconds duration { 3000 };
    double sideMargin = 20.0; // logical pixels
    double bottomMargin = 100.0;
    int64_t actionTextColor = 0xFFFFFFFF;

    friend bool operator==(const MessageBarRequest&, const MessageBarRequest&) = default;
};

// The screen that asked for an operation, as far as the operation's messages need it: whether it
// is still shown, and its message bars. Operations show nothing through a screen that is no
// longer shown. UI thread only.
class MessageBarHost {
public:
    virtual ~MessageBarHost() = default;
    virtual bool isShown() const = 0;
    // Hides the bars that are showing.
    virtual void clearMessageBars() = 0;
    virtual void showMessageBar(const MessageBarRequest& request) = 0;
};

} // namespace velmora
