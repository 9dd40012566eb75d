#pragma once

#include "domain/planning/session_sheet.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

// The three faces of the sheet's family, each the bytes of one font file.
struct SessionSheetFonts {
    QByteArray regular;
    QByteArray semiBold;
    QByteArray bold;
};

// Every text the sheet prints that the plan does not give, already in the user's language.
struct SessionSheetLabels {
    QString objectives;
    QString programme;
    QString atTheSameTime;
    std::function<QString(int64_t)> minutes;
    QString total;
    QString view; // the view's name follows directly
    std::function<QString(int64_t)> difficulty;
    QString madeWith;
    std::function<QString(int page, int count)> page;
    std::function<QString(const std::optional<DateTime>& expiresAt)> linkCaption;
};

// The A4 page in points and the body's margins.
struct SessionSheetPage {
    static constexpr double width = 595.28;
    static constexpr double height = 841.89;
    static constexpr double marginLeft = 40;
    static constexpr double marginTop = 40;
    static constexpr double marginRight = 40;
    static constexpr double marginBottom = 48;
};

// A note line cut into printable chunks: at most 600 UTF-16 units each, ending after the last
// space when that space lies more than 480 units in; chunks are not trimmed.
QStringList sessionSheetNoteChunks(const QString& line);

// The session sheet as PDF bytes: header, objectives, the programme block by block, the total,
// a footer with the page count on every page. `mark` is a PNG of the product mark, `thumbnails`
// PNGs by the items' local play ids (a missing one prints a grey cell). Throws FormatError when
// a font cannot be read and StateError when one element is taller than a page. UI thread (the
// fonts are registered for the time of the call).
QByteArray renderSessionSheetPdf(const SessionSheet& sheet, const SessionSheetFonts& fonts,
    const SessionSheetLabels& labels, const QByteArray& mark,
    const QHash<QString, QByteArray>& thumbnails);

// The same as a task, for the exporter's flow.
Task<QByteArray> writeSessionSheetPdf(SessionSheet sheet, SessionSheetFonts fonts,
    SessionSheetLabels labels, QByteArray mark, QHash<QString, QByteArray> thumbnails);

} // namespace velmora
