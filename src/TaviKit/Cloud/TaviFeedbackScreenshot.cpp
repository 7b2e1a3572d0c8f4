/*
 * Formats an attachment's byte size using the C locale, one decimal and base 1000.
 */
#include "TaviKit/Cloud/TaviFeedbackScreenshot.h"

#include <QLocale>

QString TaviFeedbackScreenshot::formattedSize() const
{
    return QLocale::c().formattedDataSize(data.size(), 1, QLocale::DataSizeSIFormat);
}
