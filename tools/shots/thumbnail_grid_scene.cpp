/*
 * Builds a page of six picture cards, three to a row, so that thumbnails in different states can
 * be seen side by side. thumbnailGridPage first gives the container a thumbnail service that works
 * in the caller's folder, then makes sample plays with cardPlay, hands them to thumbnail widgets
 * and wraps the widgets with card. The service is set before the first widget exists because the
 * widgets are built on that same container. What separates the cards is the input: a play with a
 * modified time, a play without one, a time without a play, or a built-in entry's id. Qt's parent
 * links own the widgets, so deleting the page frees them.
 */
#include "thumbnail_grid_scene.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/state/state.h"
#include "data/providers/strategy/document_services.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_thumbnails.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"

#include "presentation/painters/sample_plays.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace velmora::shots {

namespace {

// Picture and card heights follow from this width: 360 * 2 / 3 = 240 for the picture, and 64 more
// for the text below it.
constexpr int cardWidth = 360;

Strategy cardPlay(const QString& id, const QString& name, const QString& activity, int players)
{
    // tryGet may find no such activity; the plain 100 by 70 field then takes the place of the
    // sport's own.
    const auto sport = ActivityRegistry::instance().tryGet(activity);
    FieldConfiguration::Fields plain;
    plain.length = 100.0;
    plain.width = 70.0;
    const FieldConfiguration field
        = sport ? sport->createDefaultFieldConfiguration() : FieldConfiguration(plain);
    const test::SamplePlayCounts counts { .players = players,
        .balls = 1,
        .airborneBalls = 0,
        .equipment = 3,
        .zones = 1,
        .drawings = 1,
        .annotations = 0,
        .linesAndMeasures = 0,
        .keyframes = 1 };
    // A constant time rather than the current one, because modifiedAt is later handed to the
    // thumbnail as part of its Config and should be the same on each run.
    const DateTime at = DateTime::parse(QStringLiteral("2024-05-02T09:30:00Z"));
    return test::samplePlay(activity, field, counts)
        .copyWith({ .id = id, .name = name, .createdAt = at, .modifiedAt = CopyArg<DateTime>(at) });
}

// Takes over `picture`: it is moved from its earlier parent into the card and forced to the card's
// picture size, so the caller must not size or place it afterwards.
QWidget* card(QWidget* picture, const QString& title, const QString& caption, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("thumbnailCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background on the box itself; a bare rule would also reach the
    // labels inside it.
    box->setStyleSheet(QStringLiteral("#thumbnailCard { background: %1; }")
                           .arg(theme.scheme.surfaceContainer.name()));
    // The rounded card clips its picture's corners too.
    const QSize size(cardWidth, cardWidth * 2 / 3 + 64);
    // The card is 360 by 304 pixels. The mask below is worked out once from this size, so the card
    // has to stay fixed.
    box->setFixedSize(size);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
    box->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    auto* column = new QVBoxLayout(box);
    // No margin at the top and sides lets the picture touch the card's edges; the labels bring
    // their own 12 pixel inset instead.
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(6);
    picture->setParent(box);
    picture->setFixedSize(cardWidth, cardWidth * 2 / 3);
    column->addWidget(picture);
    auto* name = new QLabel(title, box);
    name->setFont(theme.texts.titleSmall.font());
    name->setContentsMargins(12, 4, 12, 0);
    column->addWidget(name);
    auto* note = new QLabel(caption, box);
    note->setFont(theme.texts.bodySmall.font());
    note->setStyleSheet(QStringLiteral("color: %1").arg(theme.scheme.onSurfaceVariant.name()));
    note->setContentsMargins(12, 0, 12, 0);
    column->addWidget(note);
    return box;
}

} // namespace

QWidget* thumbnailGridPage(
    state::ProviderContainer& container, const QString& folder, QWidget* parent)
{
    container.notifier(thumbnailServiceProvider)
        ->setState(makeStrategyThumbnailService(folder + QStringLiteral("/thumbnails")));
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(40, 32, 40, 32);
    outer->setSpacing(20);
    auto* heading = new QLabel(QStringLiteral("Plays"), page);
    heading->setFont(currentTheme().texts.headlineSmall.font());
    outer->addWidget(heading);
    // Made without a parent, since addLayout further down hands it to the outer layout. A full row
    // takes 3 * 360 + 2 * 24 = 1128 pixels, or 1208 with the page's side margins.
    auto* grid = new QGridLayout;
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(24);

    using Config = StrategyThumbnailWidget::Config;
    auto versioned = [&](const Strategy& p) {
        return new StrategyThumbnailWidget(
            container, Config { p.id(), p.activityId(), p.modifiedAt(), p }, page);
    };
    const Strategy soccer = cardPlay(QStringLiteral("grid_soccer"),
        QStringLiteral("Counter attack"), QStringLiteral("soccer"), 10);
    const Strategy rugby = cardPlay(
        QStringLiteral("grid_rugby"), QStringLiteral("Lineout five"), QStringLiteral("rugby"), 8);
    const Strategy basketball = cardPlay(QStringLiteral("grid_basketball"),
        QStringLiteral("Press break"), QStringLiteral("basketball"), 6);
    // An empty CopyArg asks for no modified time at all, whereas leaving the field out would keep
    // the one cardPlay set.
    const Strategy unversioned = cardPlay(QStringLiteral("grid_handball"),
        QStringLiteral("Fast break"), QStringLiteral("handball"), 8)
                                     .copyWith({ .modifiedAt = CopyArg<DateTime>() });
    grid->addWidget(
        card(versioned(soccer), soccer.name(), QStringLiteral("Kept picture"), page), 0, 0);
    grid->addWidget(
        card(versioned(rugby), rugby.name(), QStringLiteral("Kept picture"), page), 0, 1);
    grid->addWidget(
        card(versioned(basketball), basketball.name(), QStringLiteral("Kept picture"), page), 0, 2);
    grid->addWidget(
        card(new StrategyThumbnailWidget(container,
                 Config { unversioned.id(), unversioned.activityId(), std::nullopt, unversioned },
                 page),
            unversioned.name(), QStringLiteral("Painted: never saved"), page),
        1, 0);
    // This Config stops after the time and carries no play, so the widget has only an id and an
    // activity to go by.
    grid->addWidget(card(new StrategyThumbnailWidget(container,
                             Config { QStringLiteral("grid_gone"), QStringLiteral("volleyball"),
                                 DateTime::parse(QStringLiteral("2024-05-01T08:00:00Z")) },
                             page),
                        QStringLiteral("Rotation 4"), QStringLiteral("Not in the library"), page),
        1, 1);
    auto* builtIn = new DefaultEntryThumbnail(
        container, QStringLiteral("starter_unknown"), QStringLiteral("soccer"), page);
    // The palette's window colour is painted only with auto-fill on; together they give this
    // widget the same ground colour as the other thumbnails.
    builtIn->setAutoFillBackground(true);
    QPalette ground = builtIn->palette();
    ground.setColor(QPalette::Window, StrategyThumbnailWidget::groundColor());
    builtIn->setPalette(ground);
    grid->addWidget(card(builtIn, QStringLiteral("Starter play"),
                        QStringLiteral("Built-in entry missing"), page),
        1, 2);
    outer->addLayout(grid);
    // The stretch takes up spare height, so the heading and grid stay at the top of a tall page.
    outer->addStretch(1);
    return page;
}

} // namespace velmora::shots
