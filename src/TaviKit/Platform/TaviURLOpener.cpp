#include "TaviKit/Platform/TaviURLOpener.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcURLOpener, "tavi.platform.urlopener")

TaviURLOpener::Opener &installed()
{
    static TaviURLOpener::Opener opener;
    return opener;
}

} // namespace

namespace TaviURLOpener {

void install(Opener opener)
{
    installed() = std::move(opener);
}

bool isInstalled()
{
    return bool(installed());
}

void open(const QUrl &url)
{
    if (!installed()) {
        // The host only: a sign-in address carries its state in the query.
        qCWarning(lcURLOpener).noquote() << "no browser opener is installed; not opening a page of"
                                         << url.host();
        return;
    }
    installed()(url);
}

} // namespace TaviURLOpener
