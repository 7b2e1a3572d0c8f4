#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One tool of the maker's suite. Every exchange between suite tools (command
// files, notifications, live tiles, status files) names tools by these rows;
// the raw value is the product name ("Quillon"), lower-cased where it is part
// of a file or notification name.
//
// On Linux a sibling is installed when "~/Applications/<Name>.app" or
// "/Applications/<Name>.app" is a folder, or when a desktop entry named after
// its bundle identifier exists; it is running when it owns the session-bus
// name equal to its bundle identifier.
class TaviSuiteApp
{
public:
    enum Value : quint8 {
        straken, pellucid, verrine, ambrel, murmeran, snarewick, harrowin, gallivor, felspar, lintelby,
        brannock, fetchwold, marrowell, ferrowby, dunmantle, workenby, seekhallow, readmoor, audrith, chalkmere,
        quillon, drafwell, linkhaven, mailroth, datheran, hostwick, vaultrin, kegmoor, ondrel, branchel,
        cassivel, carrowen, diskarran, cellwyn, wardholt, pixamber, handrel, retriven, veilmark, foldwright,
        archevel, virelle, glimroth, notewick, lanternel, tessaline, orrivane, palimond, thistlewain, sorrelin
    };
    static constexpr int count = 50;

    constexpr TaviSuiteApp(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString lowercasedRawValue() const;
    // Exact, case-sensitive match against the 50 raw values.
    static std::optional<TaviSuiteApp> fromRaw(const QString &raw);
    static QList<TaviSuiteApp> allCases();

    QString bundleIdentifier() const; // "com.brimstead." + raw value in lower case
    QString symbolName() const;

    // The application folder, else the desktop entry; nothing when neither exists.
    std::optional<QString> installedURL() const;
    bool isInstalled() const { return installedURL().has_value(); }
    bool isRunning() const;
    // Activates a running instance, else starts the installed application
    // with activation. True only when a running instance was asked or a
    // process was started.
    bool launch() const;
    // Starts the installed application (whether or not it runs already); true
    // when a process was started. Without activation it gets no startup or
    // activation token (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN) from us, so
    // a desktop that honours them leaves the focus where it is; with
    // activation it gets our environment as it is. Desktops treat both as
    // hints.
    bool openInstalled(bool activates) const;

    // Names of the tool's command-line program, in the order they are tried.
    QStringList cliBinaryNames() const;
    // The tool's command-line program: the extra folders, then the installed
    // application's "Contents/MacOS", "Contents/Helpers" and
    // "Contents/Resources/bin", then "~/.local/bin", then the executable
    // locator's places. Every call searches again.
    std::optional<QString> cliExecutableURL(const QStringList &extraSearchDirectories = {}) const;
    bool isCLIAvailable() const { return cliExecutableURL().has_value(); }

private:
    Value m_value;
};

size_t qHash(TaviSuiteApp app, size_t seed = 0) noexcept;
