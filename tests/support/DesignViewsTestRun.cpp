#include "DesignViewsTestRun.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTest>

namespace {

const char *const kWebSchemes[] = {"https", "http"};

} // namespace

DesignViewsTestRun::DesignViewsTestRun()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    for (const char *scheme : kWebSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "open");
}

DesignViewsTestRun::~DesignViewsTestRun()
{
    for (const char *scheme : kWebSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void DesignViewsTestRun::addLanguageRows()
{
    QTest::addColumn<TaviLanguage>("language");
    QTest::newRow("en") << TaviLanguage(TaviLanguage::en);
    QTest::newRow("tr") << TaviLanguage(TaviLanguage::tr);
}

QString DesignViewsTestRun::suffix(TaviLanguage language)
{
    return language == TaviLanguage::tr ? QStringLiteral("-tr") : QStringLiteral("-en");
}
