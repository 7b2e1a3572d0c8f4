/*
 * Turns the argument list, without the program path, into a QuillonCLIInvocation. The first word
 * chooses the command, and "--json" anywhere sets JSON mode. The country command also reads its
 * code and "--strict" from the remaining arguments. With no arguments the default usage command
 * comes back unchanged.
 */
#include "QuillonCLI/QuillonCLIInvocation.h"

QuillonCLIInvocation QuillonCLIInvocation::parse(const QStringList &arguments)
{
    QuillonCLIInvocation inv;
    if (arguments.isEmpty())
        return inv;
    // Command words are ASCII; lower-casing never depends on the locale.
    inv.commandWord = arguments.first().toLower();
    inv.jsonMode = arguments.contains(QStringLiteral("--json"));
    inv.remaining = arguments.mid(1);

    const QString &w = inv.commandWord;
    if (w == QLatin1String("help") || w == QLatin1String("--help") || w == QLatin1String("-h"))
        inv.command = Command::help;
    else if (w == QLatin1String("version") || w == QLatin1String("--version") || w == QLatin1String("-v"))
        inv.command = Command::version;
    else if (w == QLatin1String("status"))
        inv.command = Command::status;
    else if (w == QLatin1String("newnym") || w == QLatin1String("new-identity"))
        inv.command = Command::newIdentity;
    else if (w == QLatin1String("verify"))
        inv.command = Command::verify;
    else if (w == QLatin1String("country"))
        inv.command = Command::country;
    else
        inv.command = Command::unknown;

    // Only country reads further arguments. For example, "country --strict de" gives
    // countryArgument "de" with its case kept and strict true, because "--strict" begins with "-".
    if (inv.command == Command::country) {
        for (const QString &a : std::as_const(inv.remaining)) {
            if (!a.startsWith(QLatin1Char('-'))) {
                inv.countryArgument = a;
                break;
            }
        }
        inv.strict = inv.remaining.contains(QStringLiteral("--strict"));
    }
    return inv;
}
