// Language catalogues: a file of a language pack or a flat object of texts, plain
// or LZFSE-compressed (the input is taken as compressed when it starts with
// "bvx"), read by TaviLocalizationStore as a language's catalogue and as the custom
// override pack, then looked up. A pack written back reads back the same; a loaded
// catalogue answers every key it holds with its own, non-empty text.
#include "FuzzSupport.h"

#include "TaviKit/Localization/CompiledTemplate.h"
#include "TaviKit/Localization/LoadedLanguageCatalog.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Localization/TaviLocalizationError.h"
#include "TaviKit/Localization/TaviLocalizationPack.h"
#include "TaviKit/Localization/TaviLocalizationStore.h"

#include <QDir>
#include <QFile>

namespace {

// An English text the template is made for: its placeholders filled in.
QString sampleFor(const CompiledTemplate &compiled)
{
    return compiled.sourceLiterals().join(QStringLiteral("42"));
}

// Every key with a text is answered with that text (an empty text counts as none).
void checkCatalogue(const LoadedLanguageCatalog &catalogue)
{
    const QHash<QString, QString> &strings = catalogue.strings();
    for (auto it = strings.cbegin(); it != strings.cend(); ++it) {
        if (!it.key().isEmpty() && !it.value().isEmpty())
            FUZZ_CHECK(catalogue.lookup(it.key(), QString()) == it.value());
    }
    for (const auto *filed : {&catalogue.byPrefix(), &catalogue.bySuffix()}) {
        for (const QList<CompiledTemplate> &templates : *filed) {
            for (const CompiledTemplate &compiled : templates) {
                FUZZ_CHECK(compiled.placeholderCount() >= 1 && compiled.literalWeight() >= 2);
                (void)catalogue.lookup(QString(), sampleFor(compiled));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);

    QString error;
    if (const std::optional<TaviLocalizationPack> pack = TaviLocalizationPack::fromJson(bytes, &error)) {
        FUZZ_CHECK(TaviLocalizationPack::fromJson(pack->toJson()) == pack);
        QHash<QString, QString> strings;
        for (auto it = pack->strings.cbegin(); it != pack->strings.cend(); ++it)
            strings.insert(it.key(), it.value());
        checkCatalogue(LoadedLanguageCatalog(strings, pack->templates));
    }
    if (const std::optional<QHash<QString, QString>> flat = TaviLocalizationPack::flatFromJson(bytes))
        checkCatalogue(LoadedLanguageCatalog(*flat, {}));

    // The same bytes as a file of a catalogue folder; one store per input, as every
    // store keeps what it has loaded.
    static const QString directory = [] {
        const QString path = QDir(QuillonFuzz::sandbox()).filePath(QStringLiteral("Localizations"));
        QDir().mkpath(path);
        return path;
    }();
    const bool compressed = bytes.startsWith("bvx");
    QFile::remove(directory + QStringLiteral("/de.json"));
    QFile::remove(directory + QStringLiteral("/de.json.lzfse"));
    const QString path = QuillonFuzz::writeFile(compressed ? QStringLiteral("Localizations/de.json.lzfse")
                                                           : QStringLiteral("Localizations/de.json"),
                                                bytes);
    TaviLocalizationStore store({directory});
    const LoadedLanguageCatalog catalogue = store.catalog(TaviLanguage::de);
    checkCatalogue(catalogue);
    // The store keeps no empty texts.
    for (const QString &value : catalogue.strings())
        FUZZ_CHECK(!value.isEmpty());
    (void)store.resolve(QStringLiteral("key"), QStringLiteral("Connected"), QStringLiteral("Bağlandı"), TaviLanguage::de);

    try {
        store.loadJSONPack(path);
        const QHash<QString, QString> &strings = catalogue.strings();
        for (auto it = strings.cbegin(); it != strings.cend(); ++it)
            (void)store.resolve(it.key(), it.key(), QString(), TaviLanguage::fr);
    } catch (const TaviLocalizationError &) {
    }
    return 0;
}
