#pragma once

#include <QString>

// How a suite command was carried out.
class TaviSuiteCommandTransport
{
public:
    enum class Kind { cli, liveDaemonSilentIPC, guiLaunch, unavailable };

    // The target's command-line tool ran; `binaryName` is the file name of
    // the executable.
    static TaviSuiteCommandTransport cli(const QString &binaryName) { return {Kind::cli, binaryName}; }
    // A pending command was written for a running instance (also when the
    // write failed).
    static TaviSuiteCommandTransport liveDaemonSilentIPC() { return {Kind::liveDaemonSilentIPC, {}}; }
    // A pending command was written and the installed target was opened.
    static TaviSuiteCommandTransport guiLaunch() { return {Kind::guiLaunch, {}}; }
    static TaviSuiteCommandTransport unavailable() { return {Kind::unavailable, {}}; }

    Kind kind() const { return m_kind; }
    const QString &binaryName() const { return m_binaryName; }

    bool operator==(const TaviSuiteCommandTransport &other) const = default;

private:
    TaviSuiteCommandTransport(Kind kind, const QString &binaryName) : m_kind(kind), m_binaryName(binaryName) {}

    Kind m_kind;
    QString m_binaryName;
};
