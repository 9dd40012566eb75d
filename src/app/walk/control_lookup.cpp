#include "app/walk/control_lookup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora::walk {

namespace {

// What a user reads on a button: its text without the mnemonic marks.
QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString plain(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

bool reads(const QString& shown, const QString& text)
{
    return !shown.isEmpty() && shown.trimmed() == text;
}

// The texts a user may name a widget by, in the order they are read.
bool widgetReads(const QWidget* widget, const QString& text)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (reads(withoutMnemonic(button->text()), text))
            return true;
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (reads(plain(label->text()), text))
            return true;
    } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        if (reads(line->text(), text) || reads(line->placeholderText(), text))
            return true;
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        if (reads(edit->placeholderText(), text))
            return true;
    } else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        if (reads(edit->placeholderText(), text))
            return true;
    } else if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
        if (reads(box->currentText(), text))
            return true;
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        if (reads(withoutMnemonic(group->title()), text))
            return true;
    }
    return reads(widget->accessibleName(), text) || reads(widget->toolTip(), text);
}

bool isInput(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || widget->focusPolicy() != Qt::NoFocus;
}

bool usable(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && !widget->window()->isHidden();
}

// A popup (a menu, a combo box's list) takes every press while it is open, whoever owns it.
bool isPopup(const QWidget* widget)
{
    return widget->window()->windowType() == Qt::Popup;
}

// True when a press at `centre` (widget coordinates) reaches `widget` or one of its children
// (a label inside a row counts: its press travels on to the row).
bool uncovered(QWidget* widget, QPoint centre)
{
    QWidget* window = widget->window();
    if (QWidget* popup = QApplication::activePopupWidget())
        return window == popup;
    // Behind a modal dialog nothing but the dialog takes a press.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && window != modal && !modal->isAncestorOf(widget) && !isPopup(widget))
        return false;
    const QPoint at = widget->mapTo(window, centre);
    QWidget* top = window->childAt(at);
    if (!top)
        top = window;
    return top == widget || widget->isAncestorOf(top);
}

// Ranks: 4 for a control not covered at its centre, 2 for an input, a button or a painted part
// over a plain label, and 1 unless assistive technology names it otherwise: the last only breaks
// ties.
struct Candidate {
    ControlHit hit;
    int rank = 0;
};

// Accessible children without widgets of their own: the painted parts of a control.
void collectAccessible(QWidget* widget, const QString& text, std::vector<Candidate>& found)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return;
    const int count = face->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = face->child(i);
        if (!child || !child->isValid() || (child->object() && child->object() != widget))
            continue;
        const QAccessible::State state = child->state();
        if (state.invisible || state.disabled)
            continue;
        if (!reads(child->text(QAccessible::Name), text)
            && !reads(child->text(QAccessible::Description), text))
            continue;
        const QRect global = child->rect();
        if (global.isEmpty())
            continue;
        const QRect rect(widget->mapFromGlobal(global.topLeft()), global.size());
        const bool open = uncovered(widget, rect.center());
        found.push_back({ { widget, rect }, (open ? 4 : 0) + 2 + 1 });
    }
}

// A shown menu's entries: actions, not widgets, each read by its text or tooltip.
void collectMenuActions(QMenu* menu, const QString& text, std::vector<Candidate>& found)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
            continue;
        if (!reads(withoutMnemonic(action->text()), text) && !reads(action->toolTip(), text))
            continue;
        const QRect rect = menu->actionGeometry(action);
        if (rect.isEmpty())
            continue;
        found.push_back({ { menu, rect }, (uncovered(menu, rect.center()) ? 4 : 0) + 2 + 1 });
    }
}

// The rows of a list shown in a popup (a combo box's choices): model rows, not widgets, pressed
// on the list's viewport.
void collectPopupRows(QAbstractItemView* view, const QString& text, std::vector<Candidate>& found)
{
    const QAbstractItemModel* model = view->model();
    if (!model || !isPopup(view))
        return;
    const auto* list = qobject_cast<const QListView*>(view);
    const int column = list ? list->modelColumn() : 0;
    const QModelIndex parent = view->rootIndex();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, column, parent);
        if (!(index.flags() & Qt::ItemIsEnabled) || (list && list->isRowHidden(row)))
            continue;
        if (!reads(index.data(Qt::DisplayRole).toString(), text))
            continue;
        const QRect rect = view->visualRect(index);
        if (rect.isEmpty())
            continue;
        found.push_back({ { view->viewport(), rect },
            (uncovered(view->viewport(), rect.center()) ? 4 : 0) + 2 + 1 });
    }
}

// The root, its children, and the dialogs and popups shown over it with theirs.
QList<QWidget*> widgetsOver(QWidget* root)
{
    QList<QWidget*> widgets { root };
    widgets += root->findChildren<QWidget*>();
    // Dialogs and popups opened without an owner are windows of their own, shown over the root.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == root || !top->isVisible() || widgets.contains(top))
            continue;
        const Qt::WindowType type = top->windowType();
        if (type != Qt::Dialog && type != Qt::Sheet && type != Qt::Popup)
            continue;
        widgets += top;
        widgets += top->findChildren<QWidget*>();
    }
    return widgets;
}

std::vector<Candidate> candidates(QWidget* root, const QString& text)
{
    std::vector<Candidate> found;
    if (!root)
        return found;
    for (QWidget* widget : widgetsOver(root)) {
        if (!usable(widget))
            continue;
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        // A popup list's rows are read from its model, once, on the viewport they are drawn on.
        if (view && isPopup(view))
            collectPopupRows(view, text, found);
        else
            collectAccessible(widget, text, found);
        if (auto* menu = qobject_cast<QMenu*>(widget))
            collectMenuActions(menu, text, found);
        if (!widgetReads(widget, text))
            continue;
        const QRect rect = widget->rect();
        const bool open = uncovered(widget, rect.center());
        // Of two controls that read alike, one that assistive technology names otherwise (the
        // objectives' "Add" is "Add Objective") is the other one's only on a tie.
        const QString named = widget->accessibleName();
        const bool namedOtherwise = readsAsText(named) && !reads(named, text);
        found.push_back({ { widget, rect },
            (open ? 4 : 0) + (isInput(widget) ? 2 : 0) + (namedOtherwise ? 0 : 1) });
    }
    return found;
}

} // namespace

bool readsAsText(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isPrint() && !c.isSpace() && c.category() != QChar::Other_PrivateUse;
    });
}

QStringList shownTexts(QWidget* root, int most)
{
    QStringList texts;
    if (!root)
        return texts;
    for (QWidget* widget : widgetsOver(root)) {
        if (texts.size() >= most)
            break;
        if (!widget->isVisible())
            continue;
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = withoutMnemonic(button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            text = plain(label->text());
        text = text.simplified();
        if (!readsAsText(text) || texts.contains(text))
            continue;
        texts.append(text.size() > 80 ? text.left(79) + QChar(0x2026) : text);
    }
    return texts;
}

std::optional<ControlHit> findControl(QWidget* root, const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    const std::vector<Candidate> found = candidates(root, wanted);
    const Candidate* best = nullptr;
    for (const Candidate& candidate : found) {
        if (!best || candidate.rank > best->rank)
            best = &candidate;
    }
    if (!best)
        return std::nullopt;
    return best->hit;
}

std::optional<QString> cutOf(QWidget* root, const QString& text)
{
    // A label showing the text is what is read, before a card named after it.
    std::optional<ControlHit> hit;
    for (QLabel* label : root->window()->findChildren<QLabel*>()) {
        if (usable(label) && reads(plain(label->text()), text.trimmed())) {
            hit = ControlHit { label, label->rect() };
            break;
        }
    }
    if (!hit)
        hit = findControl(root, text);
    if (!hit)
        return std::nullopt;
    QWidget* widget = hit->widget;
    // The part of the control that its parents leave in view, in the control's own coordinates.
    QRect seen = hit->rect;
    QPoint offset;
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        seen &= at->rect().translated(-offset);
        if (at->isWindow())
            break;
        offset += at->pos();
    }
    if (seen.size() != hit->rect.size())
        return QStringLiteral("%1x%2 of %3x%4 in view")
            .arg(seen.width())
            .arg(seen.height())
            .arg(hit->rect.width())
            .arg(hit->rect.height());
    if (const auto* label = qobject_cast<const QLabel*>(widget);
        label && hit->rect == label->rect()) {
        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                             : label->sizeHint().height();
        if (needed > label->height())
            return QStringLiteral("its text needs %1 high, it has %2")
                .arg(needed)
                .arg(label->height());
        if (!label->wordWrap() && label->sizeHint().width() > label->width())
            return QStringLiteral("its text needs %1 wide, it has %2")
                .arg(label->sizeHint().width())
                .arg(label->width());
    }
    return QString();
}

namespace {

// The deepest widget under `inWindow` inside `widget`, as the window system delivers to.
QWidget* receiverAt(QWidget* widget, QPoint inWindow)
{
    QWidget* receiver = widget->window()->childAt(inWindow);
    if (!receiver || !(receiver == widget || widget->isAncestorOf(receiver)))
        receiver = widget;
    return receiver;
}

void sendMouse(QWidget* receiver, QEvent::Type type, QPoint inWindow, Qt::MouseButtons buttons,
    Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* window = receiver->window();
    const QPointF local = receiver->mapFrom(window, inWindow);
    const QPointF global = window->mapToGlobal(QPointF(inWindow));
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

// `from` in the hit's widget, `end` in its window's coordinates; the receiver of the moves, none
// when it went meanwhile.
QPointer<QWidget> pressAndMove(const ControlHit& hit, QPoint from, QPoint end, int steps)
{
    QWidget* widget = hit.widget;
    QWidget* window = widget->window();
    const QPoint start = widget->mapTo(window, from);
    // Moves and the release go where the press went, as the window system's grab does.
    QPointer<QWidget> receiver = receiverAt(widget, start);
    // A click gives the focus to a widget that takes it by click, as the window system's
    // press does (a hand-built event skips that step in an inactive window).
    for (QWidget* at = receiver; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (at->focusPolicy() & Qt::ClickFocus) {
            at->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    sendMouse(receiver, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int step = 1; step <= steps && receiver; ++step) {
        const QPoint at = start + (end - start) * step / steps;
        sendMouse(receiver, QEvent::MouseMove, at, Qt::LeftButton);
    }
    return receiver;
}

bool pressAndRelease(const ControlHit& hit, QPoint from, QPoint end, int steps)
{
    if (QWidget* receiver = pressAndMove(hit, from, end, steps))
        sendMouse(receiver, QEvent::MouseButtonRelease, end, Qt::NoButton);
    return true;
}

// A click of the secondary button: the press, then the context menu request the window system
// sends after it (offered to the parents until one takes it), then the release.
void secondaryPressAndRelease(const ControlHit& hit, QPoint at)
{
    QWidget* window = hit.widget->window();
    const QPoint inWindow = hit.widget->mapTo(window, at);
    const QPointer<QWidget> receiver = receiverAt(hit.widget, inWindow);
    sendMouse(receiver, QEvent::MouseButtonPress, inWindow, Qt::RightButton, Qt::RightButton);
    if (receiver) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, receiver->mapFrom(window, inWindow),
            window->mapToGlobal(inWindow));
        QApplication::sendEvent(receiver, &menu);
    }
    if (receiver)
        sendMouse(receiver, QEvent::MouseButtonRelease, inWindow, Qt::NoButton, Qt::RightButton);
}

} // namespace

bool clickControl(QWidget* root, const QString& text)
{
    const std::optional<ControlHit> hit = findControl(root, text);
    if (!hit || !hit->widget)
        return false;
    const QPoint centre = hit->rect.center();
    return pressAndRelease(*hit, centre, hit->widget->mapTo(hit->widget->window(), centre), 0);
}

namespace {

QPoint pointAt(const ControlHit& hit, QPointF fraction)
{
    const QRect r = hit.rect;
    return QPoint(r.left() + int(std::lround(fraction.x() * (r.width() - 1))),
        r.top() + int(std::lround(fraction.y() * (r.height() - 1))));
}

} // namespace

namespace {

// How a control is named in a report: what a user reads on it, else its object or class name.
QString nameOf(const QWidget* widget)
{
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = withoutMnemonic(button->text());
    if (!readsAsText(text))
        text = widget->accessibleName();
    if (!readsAsText(text))
        text = widget->toolTip();
    if (!readsAsText(text))
        text = widget->objectName();
    if (text.isEmpty())
        text = QString::fromLatin1(widget->metaObject()->className());
    return text.simplified();
}

// Whether `point` (widget coordinates) is left inside every parent's rectangle: a part scrolled
// or clipped away is not where a user can press.
bool withinParents(const QWidget* widget, QPoint point)
{
    QPoint at = point;
    for (const QWidget* each = widget; each && !each->isWindow(); each = each->parentWidget()) {
        if (!each->rect().contains(at))
            return false;
        at = each->mapToParent(at);
    }
    return true;
}

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget);
}

} // namespace

QStringList coveredControls(QWidget* root, int* checked)
{
    QStringList covered;
    int count = 0;
    if (root) {
        QWidget* window = root->window();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!usable(widget) || !isControl(widget)
                || widget->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            const QPoint centre = widget->rect().center();
            if (widget->rect().isEmpty() || !withinParents(widget, centre))
                continue;
            ++count;
            QWidget* top = window->childAt(widget->mapTo(window, centre));
            if (!top || top == widget || widget->isAncestorOf(top))
                continue;
            // A control drawn inside another (a clear button in a field) lies over its own.
            if (top->isAncestorOf(widget) && !isControl(top))
                continue;
            QWidget* cover = top;
            while (cover->parentWidget() && cover->parentWidget() != window
                && !cover->parentWidget()->isAncestorOf(widget) && !isControl(cover))
                cover = cover->parentWidget();
            covered << nameOf(widget) + QStringLiteral(" under ") + nameOf(cover);
        }
    }
    if (checked)
        *checked = count;
    return covered;
}

std::optional<CentrePress> pressAtCentre(QWidget* root, const QString& text)
{
    const std::optional<ControlHit> hit = findControl(root, text);
    if (!hit || !hit->widget)
        return std::nullopt;
    QWidget* window = hit->widget->window();
    const QPoint at = hit->widget->mapTo(window, hit->rect.center());
    QPointer<QWidget> receiver = window->childAt(at);
    if (!receiver)
        receiver = window;
    const CentrePress press { nameOf(receiver),
        receiver == hit->widget || hit->widget->isAncestorOf(receiver) };
    sendMouse(receiver, QEvent::MouseButtonPress, at, Qt::LeftButton);
    if (receiver)
        sendMouse(receiver, QEvent::MouseButtonRelease, at, Qt::NoButton);
    return press;
}

namespace {

void pressMouseBackAt(QWidget* window, QPoint at)
{
    QPointer<QWidget> receiver = window->childAt(at);
    if (!receiver)
        receiver = window;
    const QPointF local = receiver->mapFrom(window, QPointF(at));
    const QPointF global = window->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::BackButton,
        Qt::BackButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &press);
    if (!receiver)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::BackButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &release);
}

} // namespace

void pressMouseBack(QWidget* window)
{
    pressMouseBackAt(window, window->rect().center());
}

void pressMouseBackOver(const ControlHit& hit)
{
    if (!hit.widget)
        return;
    QWidget* window = hit.widget->window();
    pressMouseBackAt(window, hit.widget->mapTo(window, hit.rect.center()));
}

bool pressControlAt(QWidget* root, const QString& text, QPointF from, QPointF to, int steps)
{
    const std::optional<ControlHit> hit = findControl(root, text);
    if (!hit || !hit->widget)
        return false;
    return pressAndRelease(*hit, pointAt(*hit, from),
        hit->widget->mapTo(hit->widget->window(), pointAt(*hit, to)), std::max(0, steps));
}

bool secondaryClickControlAt(QWidget* root, const QString& text, QPointF at)
{
    const std::optional<ControlHit> hit = findControl(root, text);
    if (!hit || !hit->widget)
        return false;
    secondaryPressAndRelease(*hit, pointAt(*hit, at));
    return true;
}

bool dragControlOnto(
    QWidget* root, const QString& text, QPointF from, const QString& onto, QPointF at, int steps)
{
    const std::optional<ControlHit> hit = findControl(root, text);
    const std::optional<ControlHit> target = findControl(root, onto);
    if (!hit || !hit->widget || !target || !target->widget
        || hit->widget->window() != target->widget->window())
        return false;
    return pressAndRelease(*hit, pointAt(*hit, from),
        target->widget->mapTo(target->widget->window(), pointAt(*target, at)), std::max(1, steps));
}

std::optional<HeldDrag> holdControlOnto(
    QWidget* root, const QString& text, QPointF from, const QString& onto, QPointF at, int steps)
{
    const std::optional<ControlHit> hit = findControl(root, text);
    const std::optional<ControlHit> target = findControl(root, onto);
    if (!hit || !hit->widget || !target || !target->widget
        || hit->widget->window() != target->widget->window())
        return std::nullopt;
    const QPoint end = target->widget->mapTo(target->widget->window(), pointAt(*target, at));
    return HeldDrag { pressAndMove(*hit, pointAt(*hit, from), end, std::max(1, steps)), end };
}

void releaseHeldDrag(const HeldDrag& drag)
{
    if (drag.receiver)
        sendMouse(drag.receiver, QEvent::MouseButtonRelease, drag.at, Qt::NoButton);
}

} // namespace velmora::walk
