#pragma once

#include "core/async/scheduler.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace velmora {

// The application's one search field: a raised, rounded field with a search icon, a clear
// button while it holds text, an optional debounce of the change callback and Escape handling
// (clear first, then dismiss). A field given by the caller stays the caller's. UI thread.
class AppSearchField : public QWidget {
public:
    struct Options {
        QString hint;
        std::function<void(const QString&)> onChanged;
        // The caller's field; none: the search field makes its own.
        QLineEdit* field = nullptr;
        bool autofocus = false;
        // Zero: every change is reported at once.
        Scheduler::Milliseconds debounce { 0 };
        // Escape (or the clear button) on an empty field.
        std::function<void()> onDismiss;
    };

    explicit AppSearchField(Options options, QWidget* parent = nullptr);
    ~AppSearchField() override;

    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    // Empties the field and reports the empty text at once; on an empty field, dismisses.
    void clear();
    // Shows `text` as the text already reported (the owner's query moved elsewhere): nothing is
    // reported, and a report still waiting for its debounce is dropped.
    void setTextQuietly(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleChanged(const QString& text);
    void emitText(const QString& text);

    Options m_options;
    QPointer<QLineEdit> m_field;
    bool m_ownsField;
    QToolButton* m_clear;
    TimerHandle m_debounce;
    QString m_lastEmitted;
    bool m_focusedOnce = false;
};

} // namespace velmora
