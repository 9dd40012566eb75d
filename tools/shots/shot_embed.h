#pragma once
// A dialog drawn as part of a shot's window.
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora::shots {

// Lays `dialog` into the middle of `window` over a dimmed page, as the window shows a dialog
// over its page. A page already in the window stays, hidden, for the scene to pop later.
inline void embedDialog(QMainWindow& window, QWidget* dialog)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shotBackdrop"));
    page->setStyleSheet(QStringLiteral("#shotBackdrop { background: #80000000; }"));
    auto* column = new QVBoxLayout(page);
    dialog->setWindowFlags(Qt::Widget);
    // A dialog that paints its own rounded ground keeps its corners.
    if (!dialog->property("paintsOwnGround").toBool())
        dialog->setAutoFillBackground(true);
    column->addWidget(dialog, 0, Qt::AlignCenter);
    if (QWidget* routed = window.takeCentralWidget()) {
        routed->setParent(page);
        routed->hide();
    }
    window.setCentralWidget(page);
}

} // namespace velmora::shots
