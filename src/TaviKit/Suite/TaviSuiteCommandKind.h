/*
 * Declares the suite's command kinds once, as the X-macro list TAVI_SUITE_COMMAND_KINDS, with a
 * small value class around them. The list is expanded twice: here into the enum Value, and in the
 * source file into table rows of name, execution style and group row. An entry's position is
 * therefore both its enum value and its table index, and every query on a kind reads that one row.
 * The execution style decides how TaviSuiteCommandBus carries a command: headless kinds try the
 * target's command-line tool and otherwise a pending command. The others get a pending command
 * plus, on request, a launch or a window brought forward.
 */
#pragma once

#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Suite/TaviSuiteCommandExecutionStyle.h"

#include <QList>
#include <QString>

#include <optional>

// Every command kind of the suite, grouped by target tool: name, execution
// style, the registry row of its group. H = headlessFeature,
// O = overlayOrMiniUI, U = openUI. The order is the declaration order.
#define TAVI_SUITE_COMMAND_KINDS(X)                                                                                   \
    /* memory offload */                                                                                              \
    X(pellucidSmartOffload, H, pellucid) X(pellucidThawAll, H, pellucid) X(pellucidFreezeApp, H, pellucid)            \
    X(pellucidSetAutoOffload, H, pellucid) X(pellucidShowGauge, O, pellucid) X(pellucidOpenDiskLab, U, pellucid)      \
    X(pellucidOpenSettings, U, pellucid)                                                                              \
    /* process killer */                                                                                              \
    X(strakenAllFrozen, H, straken) X(strakenKillProcess, H, straken) X(strakenToggleQuickHUD, O, straken)            \
    X(strakenOpenCrosshair, O, straken) X(strakenOpenAnalytics24h, U, straken) X(strakenOpenProcessList, U, straken)  \
    X(strakenOpenPorts, U, straken) X(strakenOpenLeaks, U, straken)                                                   \
    /* system pulse monitor */                                                                                        \
    X(verrineToggleHUD, O, verrine) X(verrineOpenThermalsPower, U, verrine) X(verrineOpenDashboard, U, verrine)       \
    X(verrineOpenDisks, U, verrine)                                                                                   \
    /* power tool, dictation tool */                                                                                  \
    X(powerToggleCaffeinate, H, ambrel) X(dictationStartListening, O, murmeran)                                       \
    /* this product */                                                                                                \
    X(torNewIdentity, H, quillon) X(torToggleConnection, H, quillon)                                                  \
    /* traffic proxy, notch tool, API client, media player, file transfer */                                          \
    X(trafficToggleCapture, H, snarewick) X(notchShowShelf, O, lintelby) X(apiOpenRequest, U, felspar)                \
    X(mediaOpenFile, U, marrowell) X(transferOpenConnection, U, ferrowby)                                             \
    /* DNS shield, workflow runner, file search, read-later tool */                                                   \
    X(dnsToggleShield, H, dunmantle) X(dnsBlockDomain, H, dunmantle) X(workflowRun, H, workenby)                      \
    X(searchQuery, H, seekhallow) X(readingSaveURL, H, readmoor)                                                      \
    /* audio editor, whiteboard, design tool */                                                                       \
    X(soundOpenFile, U, audrith) X(boardNewBoard, U, chalkmere) X(designShowColorPicker, O, drafwell)                 \
    /* music player */                                                                                                \
    X(musicPlayPause, H, ondrel) X(musicNextTrack, H, ondrel) X(musicPreviousTrack, H, ondrel)                        \
    X(musicToggleShuffle, H, ondrel)                                                                                  \
    /* device link, audio mixer */                                                                                    \
    X(deviceOpenMirror, U, linkhaven) X(mixerMuteAll, H, cassivel) X(mixerUnmuteAll, H, cassivel)                     \
    X(mixerSetMasterVolume, H, cassivel)                                                                              \
    /* AI app */                                                                                                      \
    X(aiAsk, H, carrowen) X(aiSummarizeClipboard, H, carrowen) X(aiShowQuickPrompt, O, carrowen)                      \
    /* mail client */                                                                                                 \
    X(mailCheckNow, H, mailroth) X(mailCompose, U, mailroth) X(mailOpenInbox, U, mailroth)                            \
    /* database client */                                                                                             \
    X(databaseRunQuery, H, datheran) X(databaseOpenConnection, U, datheran) X(databaseOpenQueryEditor, U, datheran)   \
    /* local web server */                                                                                            \
    X(serverStart, H, hostwick) X(serverStop, H, hostwick) X(serverRestart, H, hostwick)                              \
    X(serverReloadConfig, H, hostwick) X(serverOpenDashboard, U, hostwick)                                            \
    /* password vault */                                                                                              \
    X(vaultLock, H, vaultrin) X(vaultCopyPassword, H, vaultrin) X(vaultGeneratePassword, H, vaultrin)                 \
    X(vaultOpenItem, U, vaultrin) X(vaultOpenGenerator, U, vaultrin)                                                  \
    /* container manager */                                                                                           \
    X(containerStart, H, kegmoor) X(containerStop, H, kegmoor) X(containerPruneImages, H, kegmoor)                    \
    X(containerList, H, kegmoor) X(containerOpenLogs, U, kegmoor)                                                     \
    /* Git client */                                                                                                  \
    X(gitPullAll, H, branchel) X(gitCommitAll, H, branchel) X(gitOpenRepository, U, branchel)                         \
    X(gitOpenHistory, U, branchel)                                                                                    \
    /* disk utility */                                                                                                \
    X(diskEject, H, diskarran) X(diskVerify, H, diskarran) X(diskOpenOverview, U, diskarran)                          \
    X(diskOpenCleanup, U, diskarran) X(diskOpenLargeFiles, U, diskarran)                                              \
    /* spreadsheet tool */                                                                                            \
    X(sheetQueryCSV, H, cellwyn) X(sheetOpenFile, U, cellwyn) X(sheetNewSheet, U, cellwyn)                            \
    /* firewall */                                                                                                    \
    X(firewallToggle, H, wardholt) X(firewallBlockApp, H, wardholt) X(firewallAllowApp, H, wardholt)                  \
    X(firewallListRules, H, wardholt) X(firewallOpenRules, U, wardholt) X(firewallOpenActivity, U, wardholt)          \
    /* virtual-machine manager */                                                                                     \
    X(vmStart, H, virelle) X(vmStop, H, virelle) X(vmSnapshot, H, virelle) X(vmList, H, virelle)                      \
    X(vmOpenConsole, U, virelle)                                                                                      \
    /* photo editor */                                                                                                \
    X(photoExportLatest, H, pixamber) X(photoOptimizeFolder, H, pixamber) X(photoOpenEditor, U, pixamber)             \
    X(photoOpenLibrary, U, pixamber)                                                                                  \
    /* phone manager */                                                                                               \
    X(phoneSync, H, handrel) X(phoneBackup, H, handrel) X(phoneSendFile, H, handrel) X(phoneOpenDevice, U, handrel)   \
    /* data recovery */                                                                                               \
    X(recoveryScan, H, retriven) X(recoveryOpenScan, U, retriven) X(recoveryOpenResults, U, retriven)                 \
    X(recoveryOpenVault, U, retriven)                                                                                 \
    /* VPN client */                                                                                                  \
    X(vpnConnect, H, veilmark) X(vpnDisconnect, H, veilmark) X(vpnStatus, H, veilmark) X(vpnReconnect, H, veilmark)   \
    X(vpnToggleKillSwitch, H, veilmark) X(vpnSwitchServer, H, veilmark) X(vpnFastestServer, H, veilmark)              \
    /* file manager */                                                                                                \
    X(filesShowQuickLook, O, foldwright) X(filesOpenFolder, U, foldwright) X(filesOpenDownloads, U, foldwright)       \
    X(filesOpenRecent, U, foldwright) X(filesOpenSearch, U, foldwright) X(filesOpenTags, U, foldwright)               \
    /* backup tool */                                                                                                 \
    X(backupRunNow, H, archevel) X(backupVerify, H, archevel) X(backupOpenSnapshots, U, archevel)                     \
    X(backupOpenRestore, U, archevel) X(backupOpenSchedule, U, archevel)                                              \
    /* focus timer */                                                                                                 \
    X(focusStart, H, harrowin) X(focusStop, H, harrowin) X(focusPause, H, harrowin) X(focusResume, H, harrowin)       \
    X(focusSkipBreak, H, harrowin) X(focusToggleShield, H, harrowin) X(focusToggleAmbient, H, harrowin)               \
    X(focusSetIntention, H, harrowin) X(focusShowMini, O, harrowin) X(focusShowBreakOverlay, O, harrowin)             \
    X(focusShowStats, O, harrowin)                                                                                    \
    /* task manager */                                                                                                \
    X(taskAdd, H, gallivor) X(taskNext, H, gallivor) X(taskShowMini, O, gallivor) X(taskShowQuickAdd, O, gallivor)    \
    X(taskOpenToday, U, gallivor) X(taskOpenPlanner, U, gallivor) X(taskOpenProjects, U, gallivor)

// One suite command kind. The raw value is the case name ("torNewIdentity").
class TaviSuiteCommandKind
{
public:
// Keeps only each entry's name followed by a comma. Style and row are dropped here and used only
// by the table in the source file.
#define TAVI_SUITE_COMMAND_KIND_CASE(name, style, app) name,
    // Enumerators count from 0 in list order, so pellucidSmartOffload is 0 and torNewIdentity is
    // 21. quint8 caps the list at 256 kinds. Files carry the name, not the number, so moving an
    // entry does not change what is written, but the static checks in the source file then fail.
    enum Value : quint8 { TAVI_SUITE_COMMAND_KINDS(TAVI_SUITE_COMMAND_KIND_CASE) };
#undef TAVI_SUITE_COMMAND_KIND_CASE
    // Defined in the source file as the table's size, 139. It is therefore not a compile-time
    // constant to code that includes only this header.
    static const int count;

    // Not explicit, so an enumerator converts to a kind wherever one is expected, as in a
    // Command's .kind field.
    constexpr TaviSuiteCommandKind(Value value) : m_value(value) {}
    // Converts back for switch statements and comparisons such as kind ==
    // TaviSuiteCommandKind::vmStart. Two kinds compare by their numbers.
    constexpr operator Value() const { return m_value; }
    // The entry's position in the list. It is used directly as the index into the kinds table, so
    // it must be one of the listed enumerators.
    constexpr Value value() const { return m_value; }

    // The entry's name exactly as listed, so vpnConnect gives "vpnConnect". It is written as an
    // envelope's "kind" value and is what fromRaw reads back.
    QString rawValue() const;
    // Exact, case-sensitive match against the case names.
    static std::optional<TaviSuiteCommandKind> fromRaw(const QString &raw);
    // All 139 kinds in list order, one per enumerator.
    static QList<TaviSuiteCommandKind> allCases();

    // The entry's style column. H, O and U map to headlessFeature, overlayOrMiniUI and openUI,
    // held by 75, 14 and 50 kinds.
    TaviSuiteCommandExecutionStyle executionStyle() const;
    // True only for H entries. The bus uses this test to choose between the command-line route and
    // the pending-command route.
    bool isHeadlessFeature() const { return executionStyle() == TaviSuiteCommandExecutionStyle::headlessFeature; }
    // The registry row the kind's group addresses.
    TaviSuiteApp groupApp() const;

private:
    // Set only by the constructor from Value. fromRaw and allCases build kinds from table
    // positions.
    Value m_value;
};

// Hashes the raw name rather than the number, so a kind hashes like its name string under the same
// seed. This lets kinds serve as QHash and QSet keys.
size_t qHash(TaviSuiteCommandKind kind, size_t seed = 0) noexcept;
