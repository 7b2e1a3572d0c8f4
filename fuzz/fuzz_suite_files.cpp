// Files other programs of the suite write and we read: command files
// (TaviSuiteCommandEnvelope), live tiles, the seven sibling status files, the
// shared account file, and the small records kept beside them (hotkey, window
// frame). Whatever decodes is written back by its own encoder and decodes to the
// same value.
#include "FuzzSupport.h"

#include "TaviKit/Credits/TaviCreditsAccountFile.h"
#include "TaviKit/Hotkeys/TaviHotkeyDescriptor.h"
#include "TaviKit/Suite/Records/CassivelLiveStatus.h"
#include "TaviKit/Suite/Records/GallivorLiveStatus.h"
#include "TaviKit/Suite/Records/HarrowinLiveStatus.h"
#include "TaviKit/Suite/Records/OndrelLiveStatus.h"
#include "TaviKit/Suite/Records/PellucidLiveStatus.h"
#include "TaviKit/Suite/Records/StrakenLiveStatus.h"
#include "TaviKit/Suite/Records/TaviScreenRect.h"
#include "TaviKit/Suite/Records/VerrineLiveStatus.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"
#include "TaviKit/Suite/TaviSuiteCommandEnvelope.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

namespace {

// A record read from bytes, written again and read back.
template <typename Record>
void checkFile(const QByteArray &bytes, const char *name)
{
    const std::optional<Record> record = Record::fromJson(bytes);
    if (!record)
        return;
    const std::optional<QByteArray> written = record->toJson();
    FUZZ_CHECK_MSG(written.has_value(), QString::fromLatin1(name));
    FUZZ_CHECK_MSG(Record::fromJson(*written) == record,
                   QStringLiteral("%1 written as %2").arg(QString::fromLatin1(name), QString::fromUtf8(*written)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QuillonFuzz::bytes(data, size);
    checkFile<TaviSuiteCommandEnvelope>(bytes, "command envelope");
    checkFile<TaviLiveActivityTile>(bytes, "live tile");
    checkFile<PellucidLiveStatus>(bytes, "Pellucid status");
    checkFile<VerrineLiveStatus>(bytes, "Verrine status");
    checkFile<StrakenLiveStatus>(bytes, "Straken status");
    checkFile<CassivelLiveStatus>(bytes, "Cassivel status");
    checkFile<OndrelLiveStatus>(bytes, "Ondrel status");
    checkFile<HarrowinLiveStatus>(bytes, "Harrowin status");
    checkFile<GallivorLiveStatus>(bytes, "Gallivor status");

    // Other tools' members of the account file are written back unchanged.
    if (const std::optional<QMap<QString, QString>> members = TaviCreditsAccountFile::decode(bytes)) {
        const QByteArray written = TaviCreditsAccountFile::encode(*members);
        FUZZ_CHECK_MSG(TaviCreditsAccountFile::decode(written) == members,
                       QStringLiteral("account file written as %1").arg(QString::fromUtf8(written)));
    }

    const std::optional<QJsonObject> object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return 0;
    if (const std::optional<TaviHotkeyDescriptor> hotkey = TaviHotkeyDescriptor::fromJson(*object))
        FUZZ_CHECK(TaviHotkeyDescriptor::fromJson(hotkey->toJson()) == hotkey);
    if (const std::optional<TaviScreenRect> frame = TaviScreenRect::fromJson(*object)) {
        const std::optional<QByteArray> written = frame->toJson();
        FUZZ_CHECK(written.has_value());
        const std::optional<QJsonObject> again = TaviJsonObjectReader::parseObject(*written);
        FUZZ_CHECK(again && TaviScreenRect::fromJson(*again) == frame);
    }
    return 0;
}
