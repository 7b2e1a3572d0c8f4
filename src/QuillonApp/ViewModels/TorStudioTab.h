#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The four tabs of the Studio window, in the order the header shows them. Identified by the
// raw value ("circuitMap", ...); titles belong to the root view.
class TorStudioTab
{
public:
    enum Value : quint8 { circuitMap, streamsTraffic, leakShield, bridgesLogs };

    constexpr TorStudioTab(Value value = circuitMap) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString toRaw() const;
    QString id() const { return toRaw(); }
    // Exactly one of the four raw values, case-sensitive; anything else is no tab.
    static std::optional<TorStudioTab> fromRaw(const QString &raw);
    static QList<TorStudioTab> allCases();

private:
    Value m_value;
};

size_t qHash(TorStudioTab tab, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TorStudioTab)
