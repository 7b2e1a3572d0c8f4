// "settings.json" as both programs read it: through TorSettingsStore::load, which
// also rewrites a file of an older layout, and through TorSettings's decoding.
// Decoded settings written back decode to the same settings; a file that does
// not decode is left as it was; a rewritten file holds what load returned.
#include "FuzzSupport.h"

#include "QuillonCore/Models/TorSettings.h"
#include "QuillonCore/Services/TorSettingsStore.h"

#include <QDir>
#include <QFile>

namespace {

QString describe(const TorSettings &settings)
{
    return QString::fromUtf8(settings.toJsonData());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);

    const std::optional<TorSettings> decoded = TorSettings::fromJsonData(bytes);
    if (decoded) {
        FUZZ_CHECK(decoded->settingsSchemaVersion == TorSettings::currentSchemaVersion);
        const std::optional<TorSettings> again = TorSettings::fromJsonData(decoded->toJsonData());
        FUZZ_CHECK_MSG(again && *again == *decoded, describe(*decoded));
    }

    // One store for the whole run, so an undecodable file is logged once.
    static const QString directory = [] {
        const QString path = QDir(QuillonFuzz::sandbox()).filePath(QStringLiteral("settings"));
        QDir().mkpath(path);
        return path;
    }();
    static const TorSettingsStore store(directory);
    QuillonFuzz::writeFile(QStringLiteral("settings/settings.json"), bytes);

    const TorSettings loaded = store.load();
    const QByteArray after = readFile(store.settingsURL());
    if (decoded) {
        FUZZ_CHECK_MSG(loaded == *decoded, describe(loaded));
        const std::optional<TorSettings> stored = TorSettings::fromJsonData(after);
        FUZZ_CHECK_MSG(stored && *stored == loaded, QString::fromUtf8(after));
    } else {
        FUZZ_CHECK(loaded == TorSettings());
        FUZZ_CHECK(after == bytes);
    }
    FUZZ_CHECK(store.load() == loaded);
    return 0;
}
