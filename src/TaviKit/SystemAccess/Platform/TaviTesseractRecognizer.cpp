#include "TaviKit/SystemAccess/Platform/TaviTesseractRecognizer.h"

#include "TaviKit/Utilities/TaviPlatformError.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const QString kDomain = QStringLiteral("TaviVisionServices");

// Tesseract's diagnostics (resolution estimates, missing data) go to a process-wide debug
// file; they say nothing a caller of the kit can act on.
void quietDiagnostics()
{
    static std::once_flag once;
    std::call_once(once, [] {
        tesseract::TessBaseAPI api;
        api.SetVariable("debug_file", "/dev/null");
    });
}

// Tesseract's data names by language (ISO 639-1, with the scripts and regions that choose
// other data).
const QHash<QString, QString> &tesseractNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        const char *const pairs[][2] = {
            {"af", "afr"}, {"am", "amh"}, {"ar", "ara"}, {"as", "asm"}, {"az", "aze"},  {"be", "bel"}, {"bg", "bul"},
            {"bn", "ben"}, {"bo", "bod"}, {"bs", "bos"}, {"ca", "cat"}, {"cs", "ces"},  {"cy", "cym"}, {"da", "dan"},
            {"de", "deu"}, {"dz", "dzo"}, {"el", "ell"}, {"en", "eng"}, {"eo", "epo"},  {"es", "spa"}, {"et", "est"},
            {"eu", "eus"}, {"fa", "fas"}, {"fi", "fin"}, {"fil", "fil"}, {"fr", "fra"}, {"ga", "gle"}, {"gl", "glg"},
            {"gu", "guj"}, {"he", "heb"}, {"iw", "heb"}, {"hi", "hin"}, {"hr", "hrv"},  {"ht", "hat"}, {"hu", "hun"},
            {"hy", "hye"}, {"id", "ind"}, {"is", "isl"}, {"it", "ita"}, {"ja", "jpn"},  {"jv", "jav"}, {"ka", "kat"},
            {"kk", "kaz"}, {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"}, {"ku", "kmr"},  {"ky", "kir"}, {"la", "lat"},
            {"lo", "lao"}, {"lt", "lit"}, {"lv", "lav"}, {"mk", "mkd"}, {"ml", "mal"},  {"mn", "mon"}, {"mr", "mar"},
            {"ms", "msa"}, {"mt", "mlt"}, {"my", "mya"}, {"nb", "nor"}, {"ne", "nep"},  {"nl", "nld"}, {"nn", "nor"},
            {"no", "nor"}, {"or", "ori"}, {"pa", "pan"}, {"pl", "pol"}, {"ps", "pus"},  {"pt", "por"}, {"ro", "ron"},
            {"ru", "rus"}, {"sa", "san"}, {"si", "sin"}, {"sk", "slk"}, {"sl", "slv"},  {"sq", "sqi"}, {"sr", "srp"},
            {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"tg", "tgk"},  {"th", "tha"}, {"ti", "tir"},
            {"tl", "tgl"}, {"tr", "tur"}, {"ug", "uig"}, {"uk", "ukr"}, {"ur", "urd"},  {"uz", "uzb"}, {"vi", "vie"},
            {"yi", "yid"}, {"zh", "chi_sim"}, {"zh-hans", "chi_sim"}, {"zh-cn", "chi_sim"}, {"zh-sg", "chi_sim"},
            {"zh-hant", "chi_tra"}, {"zh-tw", "chi_tra"}, {"zh-hk", "chi_tra"}, {"zh-mo", "chi_tra"},
            {"sr-latn", "srp_latn"}, {"uz-cyrl", "uzb_cyrl"},
        };
        for (const auto &pair : pairs)
            table.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return table;
    }();
    return names;
}

// The names of the language data installed, read once: Tesseract lists its data folder
// after loading any one of them.
const QStringList &installedLanguages()
{
    static const QStringList installed = [] {
        QStringList names;
        for (const char *probe : {"eng", "osd"}) {
            tesseract::TessBaseAPI api;
            if (api.Init(nullptr, probe, tesseract::OEM_DEFAULT) != 0)
                continue;
            std::vector<std::string> languages;
            api.GetAvailableLanguagesAsVector(&languages);
            for (const std::string &language : languages)
                names.append(QString::fromStdString(language));
            api.End();
            break;
        }
        return names;
    }();
    return installed;
}

// A grey page, rows top first, packed.
struct Page {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// The page turned clockwise by 90, 180 or 270 degrees.
Page turned(const Page &page, int clockwise)
{
    const bool sideways = clockwise != 180;
    Page out{sideways ? page.height : page.width, sideways ? page.width : page.height,
             QByteArray(page.pixels.size(), Qt::Uninitialized)};
    const auto *in = reinterpret_cast<const uchar *>(page.pixels.constData());
    auto *to = reinterpret_cast<uchar *>(out.pixels.data());
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            int nx = 0, ny = 0;
            if (clockwise == 90) {
                nx = page.height - 1 - y;
                ny = x;
            } else if (clockwise == 180) {
                nx = page.width - 1 - x;
                ny = page.height - 1 - y;
            } else {
                nx = y;
                ny = page.width - 1 - x;
            }
            to[qsizetype(ny) * out.width + nx] = in[qsizetype(y) * page.width + x];
        }
    }
    return out;
}

// A box on the page turned clockwise by `clockwise`, on the page as given (width x height).
QRect boxOnTheGivenPage(const QRect &box, int clockwise, int width, int height)
{
    switch (clockwise) {
    case 90:
        return QRect(box.y(), height - box.x() - box.width(), box.height(), box.width());
    case 180:
        return QRect(width - box.x() - box.width(), height - box.y() - box.height(), box.width(), box.height());
    case 270:
        return QRect(width - box.y() - box.height(), box.x(), box.height(), box.width());
    default:
        return box;
    }
}

// The page with its grey levels spread over the whole range (the darkest and lightest
// 0.05 % of the pixels aside), so that grey text on grey binarises like black on white.
Page stretched(const Page &page)
{
    std::array<qsizetype, 256> histogram{};
    for (const char value : page.pixels)
        ++histogram[uchar(value)];
    const qsizetype clip = page.pixels.size() / 2000;
    int low = 0, high = 255;
    for (qsizetype seen = 0; low < 255 && (seen += histogram[low]) <= clip;)
        ++low;
    for (qsizetype seen = 0; high > 0 && (seen += histogram[high]) <= clip;)
        --high;
    if (high <= low || (low == 0 && high == 255))
        return page;
    Page out{page.width, page.height, page.pixels};
    for (char &value : out.pixels)
        value = char(std::clamp((uchar(value) - low) * 255 / (high - low), 0, 255));
    return out;
}

// One run of the engine.
QList<TaviTextRecognizer::Line> read(const Page &page, const QString &languages, bool adaptive)
{
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, languages.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        throw TaviPlatformError(kDomain, 3, QStringLiteral("Text recognition could not load the language data %1.").arg(languages));
    api.SetVariable("thresholding_method", adaptive ? "2" : "0");
    api.SetVariable("tessedit_do_invert", adaptive ? "1" : "0");
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(reinterpret_cast<const unsigned char *>(page.pixels.constData()), page.width, page.height, 1, page.width);
    if (api.Recognize(nullptr) != 0) {
        api.End();
        throw TaviPlatformError(kDomain, 4, QStringLiteral("Text recognition failed."));
    }
    QList<TaviTextRecognizer::Line> lines;
    {
        // The iterator reads the engine's results: it goes before the engine ends.
        const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                const QString line = text ? QString::fromUtf8(text.get()).trimmed() : QString();
                // Crack coordinates: (left, top) to (right, bottom) around the line's pixels.
                int left = 0, top = 0, right = 0, bottom = 0;
                if (line.isEmpty() || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                const float confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
                lines.append({line, QRect(left, top, right - left, bottom - top), confidence});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api.End();
    return lines;
}

QList<TaviTextRecognizer::Line> readAtLevel(const Page &page, const QString &languages, TaviTextRecognizer::Level level)
{
    if (level == TaviTextRecognizer::Level::accurate) {
        QList<TaviTextRecognizer::Line> lines = read(stretched(page), languages, true);
        if (!lines.isEmpty())
            return lines;
    }
    return read(page, languages, false);
}

// How far the page is turned, as the clockwise turn that sets it upright (0, 90, 180, 270);
// 0 when the orientation model is not installed or finds too little text to tell.
int uprightTurn(const Page &page)
{
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) != 0)
        return 0;
    api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    api.SetImage(reinterpret_cast<const unsigned char *>(page.pixels.constData()), page.width, page.height, 1, page.width);
    int degrees = 0;
    float confidence = 0;
    const char *script = nullptr;
    float scriptConfidence = 0;
    const bool found = api.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    api.End();
    if (!found)
        return 0;
    // `degrees` is how far the text is turned clockwise; turning it back sets it upright.
    return (360 - degrees) % 360;
}

// Mean confidence over the characters read.
double score(const QList<TaviTextRecognizer::Line> &lines)
{
    double weighted = 0;
    qsizetype characters = 0;
    for (const TaviTextRecognizer::Line &line : lines) {
        weighted += double(line.confidence) * double(line.text.size());
        characters += line.text.size();
    }
    return characters ? weighted / double(characters) : 0;
}

QString languageKey(const QString &code)
{
    QString key = code.trimmed().toLower();
    key.replace(QLatin1Char('_'), QLatin1Char('-'));
    return key;
}

} // namespace

QString TaviTesseractRecognizer::tesseractName(const QString &languageCode)
{
    const QString key = languageKey(languageCode);
    const QHash<QString, QString> &names = tesseractNames();
    // The whole code first ("zh-hant", "sr-latn"), then its language with its script, then
    // the language alone; a name of Tesseract's data itself passes as it is.
    const QStringList parts = key.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    if (names.contains(key))
        return names.value(key);
    if (parts.size() > 2 && names.contains(parts.at(0) + QLatin1Char('-') + parts.at(1)))
        return names.value(parts.at(0) + QLatin1Char('-') + parts.at(1));
    if (names.contains(parts.at(0)))
        return names.value(parts.at(0));
    const QString original = languageCode.trimmed();
    for (const QString &name : names) {
        if (name == original)
            return name;
    }
    return {};
}

QString TaviTesseractRecognizer::tesseractLanguages(const QStringList &languages)
{
    QStringList names;
    for (const QString &language : languages) {
        const QString name = tesseractName(language);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        names.append(QStringLiteral("eng"));
    return names.join(QLatin1Char('+'));
}

QStringList TaviTesseractRecognizer::missingLanguages(const QStringList &languages)
{
    QStringList missing;
    for (const QString &language : languages) {
        const QString name = tesseractName(language);
        if (name.isEmpty() || !installedLanguages().contains(name))
            missing.append(language);
    }
    return missing;
}

QList<TaviTextRecognizer::Line> TaviTesseractRecognizer::recognize(const TaviBitmapImage &image,
                                                                  const QStringList &languages, Level level, bool)
{
    if (image.isNull())
        throw TaviPlatformError(kDomain, 2, QStringLiteral("The image holds no pixels."));
    quietDiagnostics();
    const QStringList missing = missingLanguages(languages);
    if (!missing.isEmpty())
        throw TaviPlatformError(kDomain, 3,
                                QStringLiteral("Text recognition has no language data for %1.").arg(missing.join(QStringLiteral(", "))));
    const QString names = tesseractLanguages(languages);

    const Page page{image.width(), image.height(), image.toGray8()};
    QList<Line> lines = readAtLevel(page, names, level);
    if (const int turn = uprightTurn(page); turn != 0) {
        QList<Line> upright = readAtLevel(turned(page, turn), names, level);
        if (score(upright) > score(lines)) {
            for (Line &line : upright)
                line.box = boxOnTheGivenPage(line.box, turn, page.width, page.height);
            lines = upright;
        }
    }
    return lines;
}
