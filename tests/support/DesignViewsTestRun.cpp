/*
 * Sets up process-wide state for a test run. The constructor names the application and sends every
 * http and https URL the desktop is asked to open to the `browser` recorder; the destructor
 * removes those handlers. The static helpers add rows to the current test's data table.
 */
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

void DesignViewsTestRun::addLanguageRowsWithArabic()
{
    // Called first so the "language" column exists before the "ar" row is added.
    addLanguageRows();
    QTest::newRow("ar") << TaviLanguage(TaviLanguage::ar);
}

QString DesignViewsTestRun::suffix(TaviLanguage language)
{
    return QLatin1Char('-') + language.rawValue();
}
