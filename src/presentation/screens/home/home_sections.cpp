/*
 * Builds the frame that a home page shares with others: a scroll area around a centred column, a
 * row of section holders in it, and a veil that lifts to uncover them. A screen first calls
 * makeHomePage to get the column and passes that to HomeSections. On a rebuild it then asks
 * changed() about a section and calls fill() only on a true answer. Since changed() stores the new
 * key while comparing, a true answer that isn't followed by fill() leaves the old content standing
 * under the new key.
 */
#include "presentation/screens/home/home_sections.h"

#include "core/animation/curves.h"
#include "i18n/locale_settings.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/sync/sync_locked_banner.h"
#include "presentation/widgets/update/update_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The page's ground over the body while it fades in; follows the viewport's size and lets every
// press through.
class HomeVeil final : public QWidget {
public:
    explicit HomeVeil(QWidget* viewport)
        : QWidget(viewport)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        viewport->installEventFilter(this);
    }
    void setCover(double cover)
    {
        m_cover = cover;
        update();
    }

protected:
    // The viewport is only listened to: returning false lets its events go on to their normal
    // handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QColor ground = currentTheme().scaffoldBackground;
        // The clamp keeps the alpha within the range Qt accepts. A cover of 1 hides the body
        // wholly, and 0.25 lets three quarters of it through.
        ground.setAlphaF(float(std::clamp(m_cover, 0.0, 1.0)));
        QPainter(this).fillRect(rect(), ground);
    }

private:
    // Starts opaque, so the body can't flash up before the first tick of the fade.
    double m_cover = 1.0;
};

} // namespace

// Holders aren't hidden here. The first changed() for a section is true even with an empty key, so
// the screen's first pass fills or hides it.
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

// `name` must be one of those given to the constructor, because the holder found is used without a
// null check.
void HomeSections::fill(const char* name, QWidget* content)
{
    QWidget* target = holder(name);
    QLayout* layout = target->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Hidden at once but deleted later, since fill() may run from a press inside the very
            // content it replaces. Until the deletion the old widget is still a child of the
            // holder.
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting it doesn't delete its widget.
        delete item;
    }
    if (content) {
        content->setParent(target);
        layout->addWidget(content);
        content->show();
    }
    // A box layout skips hidden widgets together with their spacing, so an empty section leaves no
    // gap in the column.
    target->setVisible(content != nullptr);
}

bool HomeSections::changed(const char* section, const QString& shownKey)
{
    // A section reads its texts as it is made: another language makes it anew.
    const QString key
        = shownKey + u'\x1f' + i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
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
    // With the side margins of 20, a viewport 760 wide gives the column its full 720, and one 500
    // wide gives it 460.
    page->setMaximumWidth(720);
    centre->addWidget(page);
    column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);

    // The fade is a veil of the page's ground lifted off the body, not an opacity effect: an
    // effect over the body's own scrolling rows leaves them unpainted on a display without a
    // compositor.
    auto* veil = new HomeVeil(scroll->viewport());
    veil->setGeometry(scroll->viewport()->rect());
    veil->raise();
    veil->show();
    const QPointer<HomeVeil> lifted = veil;
    // The listener holds `fade` by reference, so the controller must live as long as the
    // subscription put in `fadeTick`.
    fadeTick = fade.addListener([lifted, &fade] {
        if (!lifted)
            return;
        if (fade.isCompleted()) {
            QWidget* under = lifted->parentWidget();
            // Deleting the veil clears `lifted`, so later ticks return at the check above.
            delete lifted.data();
            if (under)
                under->update();
            return;
        }
        lifted->setCover(1.0 - Curves::easeOut.transform(fade.value()));
    });
    // This comes after the listener is added, so that a jump straight to 1.0 also finds it there
    // to remove the veil.
    if (ThemeContext::motion(currentTheme()).apply(fade.duration()).count() == 0)
        fade.setValue(1.0);
    else
        fade.forward();
    return scroll;
}

QWidget* syncAndUpdateBanners(
    state::ProviderContainer& container, routing::AppRouter* router, const QMargins& margins)
{
    auto* banners = new QWidget;
    auto* column = new QVBoxLayout(banners);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SyncLockedBanner(container, router, margins, banners));
    column->addWidget(new UpdateNoticeBanner(container, margins, banners));
    return banners;
}

} // namespace velmora
