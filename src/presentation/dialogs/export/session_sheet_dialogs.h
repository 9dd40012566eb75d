#pragma once

#include "domain/planning/sheet_links.h"

#include "core/async/task.h"

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QAbstractButton;

namespace velmora {

// A modal dialog inside the window that the user cannot dismiss, showing a spinner and a
// message while a task runs. UI thread.
class ExportProgressDialog : public QWidget {
public:
    explicit ExportProgressDialog(const QString& message, QWidget* parent = nullptr);

    // Shows the dialog over the window of `context`, runs `task`, closes the dialog and waits
    // until it is gone, then gives the task's result or passes its failure on unchanged.
    template<typename T>
    static Task<T> run(QWidget* context, QString message, std::function<Task<T>()> task)
    {
        std::optional<T> result;
        std::function<Task<void>()> keep
            = [&result, task]() -> Task<void> { result.emplace(co_await task()); };
        co_await runVoid(context, std::move(message), std::move(keep));
        co_return std::move(*result);
    }
    static Task<void> runVoid(QWidget* context, QString message, std::function<Task<void>()> task);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The sheet's links question: whether every play with a printable link gets a QR code. UI
// thread.
class SessionSheetLinksDialog : public QWidget {
public:
    explicit SessionSheetLinksDialog(const SheetLinks& links, QWidget* parent = nullptr);

    bool withCodes() const { return m_withCodes; }
    QAbstractButton* codesSwitch() const { return m_switch; }

    // True: print the codes, false: export without them, none: cancelled or dismissed.
    static Task<std::optional<bool>> show(QWidget* context, SheetLinks links);

private:
    bool m_withCodes = false;
    QAbstractButton* m_switch = nullptr;
};

} // namespace velmora
