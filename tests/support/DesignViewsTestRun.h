#pragma once

#include "DesignViewsUrlRecorder.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

// What a test of the kit's views sets up for its whole run, held as one member of the test
// object (made after the application, gone after cleanupTestCase()): a private home, the
// application named "Quillon" (the folders its stores use follow the name), and `browser`, which
// receives every http and https URL the code under test asks the desktop to open, in place of a
// browser.
class DesignViewsTestRun
{
public:
    DesignViewsTestRun();
    ~DesignViewsTestRun();

    // The rows of a test that runs in both languages: the column "language", rows "en" and "tr".
    static void addLanguageRows();
    // The same with a row "ar" for Arabic, a language written right to left with digits of its own.
    static void addLanguageRowsWithArabic();
    // The end of a screenshot's name in `language`: "-en", "-tr", "-ar".
    static QString suffix(TaviLanguage language);

    QuillonTestEnvironment env;
    DesignViewsUrlRecorder browser;
};
