#pragma once

#include "QuillonCore/Platform/TorGnomeProxyState.h"

#include <QString>

#include <stdexcept>

// GNOME's proxy settings read and written in-process through GIO's GSettings. A write is one
// batch: the keys of each schema are changed in delayed-apply mode and applied together (the
// endpoints before the mode when the mode turns manual, the mode first otherwise, so that no
// half-changed set is ever in effect), g_settings_sync() waits until the settings store has
// them, and every key is read back; a store that did not keep the state exactly is a failure.
//
// Each call opens the settings afresh: dconf's own backend always reads what is stored now;
// a keyfile store (GSETTINGS_BACKEND=keyfile) is read from its file at every call, so a change
// another program made in between is never missed. Calls block the calling thread while the
// store works (a hung dconf service blocks them); any thread may call, one object per call.
class TorGnomeProxySettings
{
public:
    enum class FailureKind {
        unavailable, // no schema, or no settings store that keeps the values (the memory backend)
        notStored,   // a key is locked, or the store did not keep the change
    };

    class Failure : public std::runtime_error
    {
    public:
        Failure(FailureKind kind, const QString &message);
        FailureKind kind() const { return m_kind; }
        QString message() const { return QString::fromUtf8(what()); }

    private:
        FailureKind m_kind;
    };

    static const QString schemaId; // "org.gnome.system.proxy"

    // Whether the proxy schemas are installed (cheap; nothing is read).
    static bool isInstalled();

    // A text as GSettings prints it (quoted, with escapes), for messages.
    static QString printed(const QString &text);

    // Throws Failure.
    static TorGnomeProxyState read();
    // Throws Failure; the store then holds what it held before, or part of the batch.
    static void write(const TorGnomeProxyState &target);
};
