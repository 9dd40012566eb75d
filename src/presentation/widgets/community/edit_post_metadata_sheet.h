#pragma once

#include "data/models/community/community_post_metadata.h"

#include "core/async/task.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

namespace state {
class ProviderContainer;
}

class CommunityTagArea;

// The author's change of a published post's title, context and tags: written to the backend,
// the post dropped from the local cache, the lists that show it reloaded, "Post updated". A
// failure says "Failed to update: ..." and keeps the input. UI thread.
class EditPostMetadataSheet : public QWidget {
public:
    static constexpr int kTitleLimit = 80;
    static constexpr int kContextLimit = 200;

    EditPostMetadataSheet(state::ProviderContainer& container, CommunityPostMetadata post,
        QString userId, QWidget* parent = nullptr);
    ~EditPostMetadataSheet() override;

    // Opens the sheet over `context`'s window; completes when it closes.
    static Task<void> show(QWidget* context, state::ProviderContainer& container,
        CommunityPostMetadata post, QString userId);

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* contextField() const { return m_context; }
    QPushButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }
    Task<void> save();

private:
    state::ProviderContainer* m_container;
    CommunityPostMetadata m_post;
    QString m_userId;
    bool m_saving = false;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_context = nullptr;
    CommunityTagArea* m_tags = nullptr;
    QPushButton* m_save = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
