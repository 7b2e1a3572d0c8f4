#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The account file that the suite's tools share ("account.json"): one JSON object whose members
// are all strings. Each tool reads and writes only its own members and writes every other member
// back unchanged.
namespace TaviCreditsAccountFile {

inline constexpr char fileName[] = "account.json";

// The members of the file at `path`; nothing when it is missing, unreadable, or not a JSON
// object whose every member is a string.
std::optional<QMap<QString, QString>> read(const QString &path);
// The same for the file's bytes.
std::optional<QMap<QString, QString>> decode(const QByteArray &bytes);

// The file's text: pretty-printed, keys sorted, "/" written as "\/", and a lone surrogate (which
// has no UTF-8 form) as its "\uXXXX" escape, so decode() gives back every member as it was.
QByteArray encode(const QMap<QString, QString> &members);

// Replaces the file at `path` with `members`, privately and in one step: the folder (created
// with its missing parents) is set to 0700 under TaviOwnFile's private folder rule (another
// user's folder, a link that is not the user's own or leads to another user's folder is refused,
// and nothing is written); the text goes into ".account.<UUID>.tmp" beside the
// file, created exclusively with mode 0600 and flushed to disk, which then takes the file's
// place. A file there that is not a JSON object of strings is first kept as "<name>.bak" (0600).
// On any failure the temporary file is removed, the previous file stays, and false is returned.
// Failures are logged with their paths, never with the file's content.
bool writePrivately(const QString &path, const QMap<QString, QString> &members);

} // namespace TaviCreditsAccountFile
