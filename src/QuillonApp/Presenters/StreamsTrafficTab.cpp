/*
 * Turns the connection state, a traffic snapshot, the stream list and the HTTP bridge's connection
 * counts into the texts of the streams and traffic tab. build fills the three speed cards, the
 * graph captions and the stream card in one pass, using StreamRow::from for each stream and
 * byteTotalText for the session totals. Every text is picked for the input language through
 * taviText, and nothing is kept between calls.
 */
#include "QuillonApp/Presenters/StreamsTrafficTab.h"

#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include <limits>

// Status and tone come from the same string: only an exact "SUCCEEDED" is tinted success, and
// every other status, including an empty one, stays warning.
StreamsTrafficTab::StreamRow StreamsTrafficTab::StreamRow::from(const TorStream &stream)
{
    // Case-sensitive on purpose: "SUCCEEDED" is the control protocol's spelling.
    const bool succeeded = stream.status == QLatin1String("SUCCEEDED");
    return StreamRow{stream.id,
                     QLatin1Char('#') + stream.id,
                     stream.status,
                     succeeded ? StudioTone::success : StudioTone::warning,
                     QStringLiteral("Circuit ") + stream.circuitId,
                     stream.targetHostPort};
}

QString StreamsTrafficTab::byteTotalText(quint64 bytes)
{
    // TaviByteFormatter takes a signed 64-bit count, so a counter above qint64's maximum is
    // clamped first instead of turning negative on the cast: 18446744073709551615 becomes
    // 9223372036854775807.
    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    return TaviByteFormatter::format(qint64(bytes > largest ? largest : bytes));
}

StreamsTrafficTab StreamsTrafficTab::build(const Inputs &in)
{
    const TaviLanguage lang = in.language;
    StreamsTrafficTab tab;
    // The stream count is computed once and used both as the third card's big line and as the
    // stream card's count.
    const QString streamCount = QString::number(in.streams.size());
    const QString active = QString::number(in.httpBridgeActiveConnections);
    const QString total = QString::number(in.httpBridgeTotalConnections);
    // Rates belong to a running connection; the totals of the session stay readable after it.
    const auto rate = [&in](double bytesPerSecond) {
        return in.state.isActive() ? TaviByteFormatter::formatRate(bytesPerSecond) : QStringLiteral("—");
    };
    // The cards come in a fixed order: download, upload, streams. With counts 2 and 15, the third
    // card's small line reads "HTTP Bridge: 2 active / 15 total".
    tab.speedCards = {
        SpeedCard{taviText(QStringLiteral("Download Speed"), QStringLiteral("İndirme Hızı"), lang),
                  QStringLiteral("arrow.down.circle.fill"),
                  rate(in.traffic.downloadBytesPerSec()),
                  byteTotalText(in.traffic.bytesRead())},
        SpeedCard{taviText(QStringLiteral("Upload Speed"), QStringLiteral("Yükleme Hızı"), lang),
                  QStringLiteral("arrow.up.circle.fill"),
                  rate(in.traffic.uploadBytesPerSec()),
                  byteTotalText(in.traffic.bytesWritten())},
        SpeedCard{taviText(QStringLiteral("Active Streams"), QStringLiteral("Aktif Akışlar"), lang),
                  QStringLiteral("arrow.left.arrow.right.circle.fill"), streamCount,
                  taviText(QStringLiteral("HTTP Bridge: ") + active + QStringLiteral(" active / ") + total
                               + QStringLiteral(" total"),
                           QStringLiteral("HTTP Köprüsü: ") + active + QStringLiteral(" aktif / ") + total
                               + QStringLiteral(" toplam"),
                           lang)},
    };

    tab.graphTitle = taviText(QStringLiteral("Live Tor Bandwidth Telemetry"),
                              QStringLiteral("Canlı Tor Bant Genişliği Telemetrisi"), lang);
    tab.graphSymbol = QStringLiteral("chart.xyaxis.line");
    tab.downloadLegend = taviText(QStringLiteral("Download"), QStringLiteral("İndirme"), lang);
    tab.uploadLegend = taviText(QStringLiteral("Upload"), QStringLiteral("Yükleme"), lang);

    tab.streamsTitle = taviText(QStringLiteral("Live Tor Streams (`GETINFO stream-status`)"),
                                QStringLiteral("Canlı Tor Akışları (`GETINFO stream-status`)"), lang);
    tab.streamsSymbol = QStringLiteral("list.bullet.rectangle.portrait");
    tab.countText = streamCount;
    for (const TorStream &stream : in.streams)
        tab.rows.append(StreamRow::from(stream));
    // The empty text depends on the state: connected with no streams invites routing traffic, and
    // any other state asks to connect. With streams present, emptyText stays an empty string.
    tab.showsEmptyText = in.streams.isEmpty();
    if (tab.showsEmptyText) {
        tab.emptyText = in.state.isConnected()
            ? taviText(QStringLiteral("No active TCP streams right now. Route curl, browser, or System SOCKS traffic "
                                      "to see live streams here."),
                       QStringLiteral("Şu anda aktif TCP akışı yok. Canlı akışları görmek için curl, tarayıcı veya "
                                      "Sistem SOCKS trafiği gönderin."),
                       lang)
            : taviText(QStringLiteral("Connect to Tor to inspect live streams and throughput."),
                       QStringLiteral("Canlı akışları ve hızı izlemek için Tor'a bağlanın."), lang);
    }
    return tab;
}
