#pragma once

#include <QObject>

// Deletes a QObject from the event loop: what a coroutine owns and was resumed from the object's
// own signal cannot be deleted there.
struct TaviLaterDeleter
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
