/*
 * Writes to the Clipboard mode, not the selection; the write is skipped when there is no
 * clipboard.
 */
#include "QuillonApp/App/QuillonSystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void QuillonSystemClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}
