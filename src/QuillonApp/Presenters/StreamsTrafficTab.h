#pragma once

#include "QuillonApp/Presenters/StudioTone.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorStream.h"
#include "QuillonCore/Models/TorTrafficSnapshot.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QList>
#include <QObject>
#include <QString>

// One speed card of the streams tab: download, upload, streams; the tint belongs to the card:
// accent, success, sRGB (139, 166, 255).
struct StreamsSpeedFigure
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString rateText MEMBER rateText)
    Q_PROPERTY(QString totalText MEMBER totalText)

public:
    QString title;
    QString symbol;
    QString rateText;  // the big line
    QString totalText; // the small line

    bool operator==(const StreamsSpeedFigure &) const = default;
};

// What the streams and traffic tab shows: three speed cards, the graph card's texts and the
// stream card (title, count, one row per stream or the text for an empty list).
struct StreamsTrafficTab
{
    Q_GADGET
    Q_PROPERTY(QList<StreamsSpeedFigure> speedCards MEMBER speedCards)
    Q_PROPERTY(QString graphTitle MEMBER graphTitle)
    Q_PROPERTY(QString graphSymbol MEMBER graphSymbol)
    Q_PROPERTY(QString downloadLegend MEMBER downloadLegend)
    Q_PROPERTY(QString uploadLegend MEMBER uploadLegend)
    Q_PROPERTY(QString streamsTitle MEMBER streamsTitle)
    Q_PROPERTY(QString streamsSymbol MEMBER streamsSymbol)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(bool showsEmptyText MEMBER showsEmptyText)
    Q_PROPERTY(QString emptyText MEMBER emptyText)

public:
    struct Inputs
    {
        TorConnectionState state;
        TorTrafficSnapshot traffic = TorTrafficSnapshot::empty();
        QList<TorStream> streams;
        qint64 httpBridgeActiveConnections = 0;
        qint64 httpBridgeTotalConnections = 0;
        TaviLanguage language = TaviLanguage::en;
    };

    using SpeedCard = StreamsSpeedFigure;

    // One row of the stream list.
    struct StreamRow
    {
        QString id;
        QString idText; // "#" + id
        QString status; // as the daemon reported it
        StudioTone statusTone = StudioTone::warning; // success for exactly "SUCCEEDED"
        QString circuitText; // "Circuit " + circuit id
        QString target;      // host:port

        static StreamRow from(const TorStream &stream);
        bool operator==(const StreamRow &other) const = default;
    };

    QList<SpeedCard> speedCards;

    QString graphTitle;
    QString graphSymbol; // "chart.xyaxis.line"
    QString downloadLegend;
    QString uploadLegend;

    QString streamsTitle;
    QString streamsSymbol; // "list.bullet.rectangle.portrait"
    QString countText;     // the number of streams
    QList<StreamRow> rows; // every stream, in the reported order
    bool showsEmptyText = false;
    QString emptyText;

    bool operator==(const StreamsTrafficTab &) const = default;

    static StreamsTrafficTab build(const Inputs &inputs);
    // A 64-bit counter as a byte text; counts beyond the signed range read as its largest value.
    static QString byteTotalText(quint64 bytes);
};
