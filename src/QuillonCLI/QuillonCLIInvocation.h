#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One command line of `quillon`, read from the process arguments without the
// program path. Reading never fails: an unknown word becomes `unknown`.
struct QuillonCLIInvocation
{
    enum class Command { usage, help, version, status, newIdentity, verify, country, unknown };

    Command command = Command::usage;
    // The first argument, lower-cased ("" without arguments).
    QString commandWord;
    // Any argument, the command included, exactly "--json".
    bool jsonMode = false;
    // The arguments after the command.
    QStringList remaining;
    // country: the first remaining argument that does not begin with "-".
    std::optional<QString> countryArgument;
    // country: "--strict" among the remaining arguments.
    bool strict = false;

    static QuillonCLIInvocation parse(const QStringList &arguments);
};
