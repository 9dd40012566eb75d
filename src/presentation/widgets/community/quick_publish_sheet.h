#pragma once

#include "data/models/community/community_models.h"

#include "core/async/task.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace velmora {

class CommunitySheets;

// The short form of a quick reaction: a title (required), an optional context and event tag.
// "Publish" (enabled once the title is not blank) closes it with options marked as a quick
// reaction. UI thread.
class QuickPublishSheet : public QWidget {
public:
    static constexpr int kLimit = 200;

    explicit QuickPublishSheet(const std::optional<QString>& event, QWidget* parent = nullptr);

    static Task<std::optional<PublishOptions>> show(
        QWidget* context, const std::optional<QString>& event);

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* contextField() const { return m_context; }
    QLineEdit* eventField() const { return m_event; }
    QPushButton* publishButton() const { return m_publish; }
    PublishOptions options() const;
    void onPublish(std::function<void(PublishOptions)> callback)
    {
        m_onPublish = std::move(callback);
    }

private:
    QLineEdit* m_title = nullptr;
    QLineEdit* m_context = nullptr;
    QLineEdit* m_event = nullptr;
    QPushButton* m_publish = nullptr;
    std::function<void(PublishOptions)> m_onPublish;
};

// The editor's community forms over the window `window()` gives when they open.
std::shared_ptr<CommunitySheets> makeCommunitySheets(std::function<QWidget*()> window);

} // namespace velmora
