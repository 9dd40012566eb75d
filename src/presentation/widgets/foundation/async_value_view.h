#pragma once

#include "core/state/async_value.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class IconLabel;

// A centred column telling that there is nothing here yet: a large icon, a headline, an optional
// explanation and an optional action (a button that makes the first item). `dense` is the smaller
// form for panels and lists. UI thread.
class EmptyState : public QWidget {
public:
    struct Content {
        char32_t icon = 0;
        QString title;
        std::optional<QString> message {};
        QWidget* action = nullptr; // taken over
        bool dense = false;
    };
    explicit EmptyState(Content content, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    IconLabel* icon() const { return m_icon; }

private:
    IconLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};

// A centred error panel: the error icon, the message and a button that calls `onRetry`. UI thread.
class ErrorStateView : public QWidget {
public:
    ErrorStateView(const QString& message, std::function<void()> onRetry, const QString& retryLabel,
        QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }

private:
    QLabel* m_message;
    QPushButton* m_retry;
};

// Shows one of loading, error and data for an asynchronous value. A refresh, or a failed refresh,
// keeps showing the previous data; a reload after an error keeps the error panel. The content is
// built anew only when the shown part or the value changes. UI thread.
class AsyncValueView : public QWidget {
public:
    enum class Shows { nothing, data, loading, error };

    // `loading` builds the placeholder; `errorMessage` none shows "errors.unexpected".
    AsyncValueView(std::function<QWidget*()> loading, std::function<void()> onRetry,
        std::optional<QString> errorMessage = std::nullopt, QWidget* parent = nullptr);

    // What a value shows.
    template<typename T> static Shows choose(const state::AsyncValue<T>& value)
    {
        if (value.hasValue() && (value.isLoading() || value.hasError()))
            return Shows::data;
        if (value.isLoading())
            return value.hasError() ? Shows::error : Shows::loading;
        return value.hasError() ? Shows::error : Shows::data;
    }

    // Shows `value`, building the data part with `data` when it shows data.
    template<typename T>
    void setValue(const state::AsyncValue<T>& value, const std::function<QWidget*(const T&)>& data)
    {
        const Shows shows = choose(value);
        if (shows == Shows::data) {
            const T& shown = *value.value();
            if (m_shows == Shows::data && m_sameData && m_sameData(&shown))
                return;
            m_sameData = [kept = shown](
                             const void* other) { return *static_cast<const T*>(other) == kept; };
            replace(Shows::data, data(shown));
            return;
        }
        m_sameData = nullptr;
        if (shows != m_shows)
            replace(shows, shows == Shows::loading ? m_loading() : errorPanel());
    }

    Shows shows() const { return m_shows; }
    QWidget* content() const { return m_content; }

private:
    void replace(Shows shows, QWidget* content);
    QWidget* errorPanel();

    std::function<QWidget*()> m_loading;
    std::function<void()> m_onRetry;
    std::optional<QString> m_errorMessage;
    Shows m_shows = Shows::nothing;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
    std::function<bool(const void*)> m_sameData;
};

} // namespace velmora
