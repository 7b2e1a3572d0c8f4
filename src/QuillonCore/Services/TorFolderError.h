#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TorFolderErrorKind { notCreated, notWritable, linkedToOtherUser };

struct TorFolderErrorPayload {
    QString path{};
    QString reason{}; // the system's words; may be empty
    QString linkedFolder{}; // linkedToOtherUser: the folder the link leads to
    QString owner{};        // linkedToOtherUser: whose it is ("nobody (uid 65534)")
    bool operator==(const TorFolderErrorPayload &) const = default;
};

// A folder of the product that could not be made ready: it does not exist and could not be
// created, or it exists and cannot be written (a read-only file system, a folder of another
// user), or it is a symbolic link to another user's folder (which is never written into).
// Descriptions follow the interface language at the moment they are asked for.
class TorFolderError : public TaviErrorOf<TorFolderError, TorFolderErrorKind, TorFolderErrorPayload>
{
public:
    static TorFolderError notCreated(const QString &path, const QString &reason) { return {Kind::notCreated, {path, reason}}; }
    static TorFolderError notWritable(const QString &path, const QString &reason) { return {Kind::notWritable, {path, reason}}; }
    static TorFolderError linkedToOtherUser(const QString &path, const QString &linkedFolder, const QString &owner)
    {
        return {Kind::linkedToOtherUser, {path, QString(), linkedFolder, owner}};
    }

private:
    TorFolderError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
