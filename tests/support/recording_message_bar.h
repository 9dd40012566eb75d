#pragma once

#include "core/message_bar.h"

#include <vector>

namespace velmora::testing {

// A screen that records the message bars it is asked to show ("clear" marks each clearing).
class RecordingMessageBarHost final : public MessageBarHost {
public:
    bool shown = true;
    std::vector<MessageBarRequest> bars;
    int clears = 0;

    bool isShown() const override { return shown; }
    void clearMessageBars() override { ++clears; }
    void showMessageBar(const MessageBarRequest& request) override { bars.push_back(request); }
};

} // namespace velmora::testing
