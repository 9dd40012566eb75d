#include "presentation/screens/home/home_sections.h"

#include "core/animation/curves.h"
#include "presentation/theme/theme_host.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

HomeSections::HomeSections(
    QWidget* page, QVBoxLayout* column, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        auto* holder = new QWidget(page);
        holder->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(holder);
        m_holders.emplace_back(QString::fromLatin1(name), holder);
    }
}

QWidget* HomeSections::holder(const char* name) const
{
    for (const auto& [key, widget] : m_holders) {
        if (key == QLatin1String(name))
            return widget;
    }
    return nullptr;
}

void HomeSections::fill(const char* name, QWidget* content)
{
    QWidget* target = holder(name);
    QLayout* layout = target->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (content) {
        content->setParent(target);
        layout->addWidget(content);
        content->show();
    }
    target->setVisible(content != nullptr);
}

bool HomeSections::changed(const char* section, const QString& key)
{
    for (auto& [name, value] : m_keys) {
        if (name == QLatin1String(section)) {
            if (value == key)
                return false;
            value = key;
            return true;
        }
    }
    m_keys.emplace_back(QString::fromLatin1(section), key);
    return true;
}

QScrollArea* makeHomePage(QWidget* owner, const QString& bodyName, AnimationController& fade,
    Subscription& fadeTick, QVBoxLayout*& column)
{
    auto* scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(bodyName);
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(20, 16, 20, 24);
    auto* page = new QWidget(body);
    page->setMaximumWidth(720);
    centre->addWidget(page);
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);

    auto* effect = new QGraphicsOpacityEffect(body);
    effect->setOpacity(0);
    body->setGraphicsEffect(effect);
    const QPointer<QWidget> faded = body;
    fadeTick = fade.addListener([faded, &fade] {
        if (!faded)
            return;
        if (auto* current = qobject_cast<QGraphicsOpacityEffect*>(faded->graphicsEffect())) {
            if (fade.isCompleted())
                faded->setGraphicsEffect(nullptr);
            else
                current->setOpacity(Curves::easeOut.transform(fade.value()));
        }
    });
    if (ThemeContext::motion(currentTheme()).apply(fade.duration()).count() == 0)
        fade.setValue(1.0);
    else
        fade.forward();
    return scroll;
}

} // namespace velmora
