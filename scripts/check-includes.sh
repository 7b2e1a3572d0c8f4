#!/usr/bin/env bash
# Checks the include layers of src/: every include of our own headers names its folder below
# src/ ("TaviKit/Utilities/TaviAppLogger.h") and reaches only down, into its own folder, a
# folder below it in the same library, or a library its library links. Prints each include
# that breaks the rule and exits 1; exits 0 when there is none.
#   bash scripts/check-includes.sh [src folder]
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$src"

# The layers, bottom first: "<library> <folder below src/>". A file belongs to the longest
# listed folder that holds it; a folder may include from itself and from the folders of its
# library listed before it. A new folder gets its line here.
layers='
TaviKitCore    TaviKit/Platform
TaviKitCore    TaviKit/Localization
TaviKitCore    TaviKit/Utilities
TaviKitCore    TaviKit/Resources
TaviKitCore    TaviKit/Credits
TaviKitCore    TaviKit/Suite/Records
TaviKitCore    TaviKit/Suite
TaviKitCore    TaviKit/AI
TaviKitCore    TaviKit/Agent
TaviKitSystemAccess TaviKit/SystemAccess/Platform
TaviKitSystemAccess TaviKit/SystemAccess
TaviKitDesktop TaviKit/Cloud
TaviKitDesktop TaviKit/Hotkeys
TaviKitDesktop TaviKit/Design/Emblems
TaviKitDesktop TaviKit/Design/Language
TaviKitDesktop TaviKit/Design/Panel
TaviKitDesktop TaviKit/Design/TitleBar
TaviKitDesktop TaviKit/Design/Badge
TaviKitDesktop TaviKit/Design/Menu
TaviKitDesktop TaviKit/Design/App
TaviKitDesktop TaviKit/Design
TaviKitDesktop TaviKit/Design/Suite
TaviKitDesktop TaviKit/Design/Credits
TaviKitDesktop TaviKit/Design/AI
QuillonCore    QuillonCore/Platform
QuillonCore    QuillonCore/Models
QuillonCore    QuillonCore/Engine
QuillonCore    QuillonCore/Services
QuillonCLI     QuillonCLI
QuillonPresenters QuillonApp/Presenters
QuillonStudio  QuillonApp/ViewModels
QuillonAppShell QuillonApp/Views/Common
QuillonAppShell QuillonApp/Views/CircuitMap
QuillonAppShell QuillonApp/Views/Streams
QuillonAppShell QuillonApp/Views/LeakShield
QuillonAppShell QuillonApp/Views/BridgesLogs
QuillonAppShell QuillonApp/Views/Popover
QuillonAppShell QuillonApp/Views
QuillonAppShell QuillonApp/Controllers
QuillonAppShell QuillonApp/App
QuillonNetconf Helpers/QuillonNetconf
QuillonIconRenderer Tools/QuillonIconRenderer
'

# The libraries each library may include besides itself: "<library> <library>...".
# quillon-netconf compiles in the proxy guard's GNOME proxy settings (two files of
# QuillonCore/Platform, Qt Core and GIO only) and argument rules (one Qt Core-only file of
# QuillonCore/Services) so that both sides work alike; it links no library of ours.
links='
TaviKitSystemAccess TaviKitCore
TaviKitDesktop TaviKitSystemAccess TaviKitCore
QuillonCore    TaviKitCore
QuillonCLI     QuillonCore TaviKitCore
QuillonNetconf QuillonCore
QuillonPresenters QuillonCore TaviKitCore
QuillonStudio  QuillonPresenters QuillonCore TaviKitCore
QuillonAppShell QuillonStudio QuillonPresenters QuillonCore TaviKitDesktop TaviKitSystemAccess TaviKitCore
QuillonIconRenderer TaviKitDesktop TaviKitCore
'

sources() { find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -printf '%P\n' | LC_ALL=C sort; }

# Input 1: every source file (to resolve includes); input 2: every include line.
awk -v layers="$layers" -v links="$links" '
function layerOf(dir,    d) {
    d = dir
    while (d != "") {
        if (d in rank)
            return d
        if (index(d, "/") == 0)
            return ""
        sub(/\/[^\/]*$/, "", d)
    }
    return ""
}
function dirOf(path,    d) {
    d = path
    if (index(d, "/") == 0)
        return ""
    sub(/\/[^\/]*$/, "", d)
    return d
}
function report(where, text) {
    print "src/" where ": " text
    failures++
}
BEGIN {
    n = split(layers, rows, "\n")
    r = 0
    for (i = 1; i <= n; i++) {
        if (split(rows[i], f, " ") < 2)
            continue
        rank[f[2]] = ++r
        library[f[2]] = f[1]
    }
    n = split(links, rows, "\n")
    for (i = 1; i <= n; i++) {
        m = split(rows[i], f, " ")
        for (j = 2; j <= m; j++)
            allowed[f[1] SUBSEP f[j]] = 1
    }
}
FNR == NR {
    exists[$0] = 1
    base = $0
    sub(/.*\//, "", base)
    if (base in byName)
        byName[base] = byName[base] " or " $0
    else
        byName[base] = $0
    if (layerOf(dirOf($0)) == "")
        report($0, "its folder has no layer; add it to scripts/check-includes.sh")
    next
}
{
    # "path:line:text"
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    if (!match(text, /#[ \t]*include[ \t]*["<][^">]+[">]/))
        next
    inc = substr(text, RSTART, RLENGTH)
    quoted = (inc ~ /"/)
    sub(/^#[ \t]*include[ \t]*["<]/, "", inc)
    sub(/[">]$/, "", inc)
    where = file ":" line
    if (!quoted && inc !~ /^(TaviKit|QuillonCore|QuillonCLI|QuillonApp|Helpers|Tools)\//)
        next                                    # a system or third-party header
    if (inc ~ /\.moc$/ || inc ~ /(^|\/)(moc|ui|qrc)_[^\/]*$/)
        next                                    # generated by the build
    if (!(inc in exists)) {
        if (index(inc, "/") == 0 && (inc in byName))
            report(where, "\"" inc "\" names no folder; include \"" byName[inc] "\"")
        else
            report(where, "\"" inc "\" is not a file below src/")
        next
    }
    from = layerOf(dirOf(file))
    to = layerOf(dirOf(inc))
    if (from == "" || to == "")
        next                                    # reported with the file list
    if (library[from] != library[to]) {
        if (!((library[from] SUBSEP library[to]) in allowed))
            report(where, "\"" inc "\": " library[from] " (" from ") may not include " library[to] " (" to ")")
    } else if (rank[to] > rank[from]) {
        report(where, "\"" inc "\": " from " reaches up into " to)
    }
}
END {
    if (failures) {
        print failures " include(s) break the layers; the order is in scripts/check-includes.sh"
        exit 1
    }
}
' <(sources) <(sources | xargs grep -Hn -E '^[[:space:]]*#[[:space:]]*include')
