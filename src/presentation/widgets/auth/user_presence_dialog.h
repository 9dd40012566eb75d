#pragma once

#include "core/platform/user_presence_prompt.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

// The prompt of a fingerprint check, as a modal dialog in the active window: the reason as its
// title, what to do, and Cancel (Escape or a tap outside cancel too). UI thread.
class UserPresenceDialog final : public UserPresencePrompt {
public:
    void open(const QString& reason, std::function<void()> cancel) override;
    void close() override;

private:
    QPointer<QWidget> m_content;
    bool m_closing = false;
};

} // namespace velmora
