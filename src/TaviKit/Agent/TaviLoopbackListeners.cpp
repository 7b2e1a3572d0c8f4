#include "TaviKit/Agent/TaviLoopbackListeners.h"

#include <QFile>

#include <cstring>

namespace TaviLoopbackListeners {

namespace {

// Lines whose state field, read as hexadecimal, differs from this value are skipped, so only
// listening sockets count.
constexpr int listenState = 0x0A;

// The kernel prints an address as 32-bit words in hexadecimal, each in the host's byte order.
std::optional<QByteArray> addressBytes(const QByteArray &hex)
{
    if (hex.size() % 8 != 0 || hex.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        bool ok = false;
        const quint32 word = hex.mid(i, 8).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        char raw[4];
        // Copying the parsed word in host byte order undoes the kernel's per-word printing:
        // "0100007F" on a little-endian host gives the bytes 7f 00 00 01.
        std::memcpy(raw, &word, sizeof raw);
        bytes.append(raw, sizeof raw);
    }
    return bytes;
}

bool reaches127(const QByteArray &address, bool ipv6)
{
    static const QByteArray any4(4, '\0');
    static const QByteArray loopback4("\x7f\x00\x00\x01", 4);
    if (!ipv6)
        return address == any4 || address == loopback4;
    if (address.size() != 16)
        return false;
    if (address == QByteArray(16, '\0'))
        return true; // "::" also takes IPv4 unless the socket is IPv6-only, which the table does not say
    // An IPv4-mapped address is ten zero bytes then ff ff; its last four bytes are then tested
    // like an IPv4 address.
    static const QByteArray mappedPrefix = QByteArray(10, '\0') + QByteArray("\xff\xff", 2);
    if (!address.startsWith(mappedPrefix))
        return false;
    const QByteArray v4 = address.right(4);
    return v4 == any4 || v4 == loopback4;
}

} // namespace

QList<uint> ownersIn(const QByteArray &table, quint16 port, bool ipv6)
{
    QList<uint> uids;
    const QList<QByteArray> lines = table.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ..."
        if (fields.size() < 8 || !fields[0].endsWith(':'))
            continue;
        const QList<QByteArray> local = fields[1].split(':');
        if (local.size() != 2)
            continue;
        bool ok = false;
        if (fields[3].toInt(&ok, 16) != listenState || !ok)
            continue;
        // The ok test stops an unparsable field from passing as 0, which would otherwise match
        // when port is 0.
        if (local[1].toUInt(&ok, 16) != port || !ok)
            continue;
        const std::optional<QByteArray> address = addressBytes(local[0]);
        if (!address || address->size() != (ipv6 ? 16 : 4) || !reaches127(*address, ipv6))
            continue;
        // Field 7 is the owner's uid, read in decimal unlike the hexadecimal fields before it.
        const uint uid = fields[7].toUInt(&ok, 10);
        if (ok)
            uids.append(uid);
    }
    return uids;
}

std::optional<QList<uint>> owners(quint16 port, const QString &procNet)
{
    bool readAny = false;
    QList<uint> uids;
    for (const bool ipv6 : {false, true}) {
        QFile file(procNet + (ipv6 ? QStringLiteral("/tcp6") : QStringLiteral("/tcp")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        readAny = true;
        uids += ownersIn(file.readAll(), port, ipv6);
    }
    // An unreadable table is skipped; only when both fail is the result empty rather than an empty
    // list, so a caller can tell "no listener" from "could not tell".
    if (!readAny)
        return std::nullopt;
    return uids;
}

} // namespace TaviLoopbackListeners
