#pragma once

#include <QString>

// The product's folder, shared by Quillon and the quillon command:
// $XDG_DATA_HOME/Brimstead/Quillon (Application Support on the original platform).
// The settings store, the daemon supervisor and the system proxy guard default to it.
namespace TorProductDirectory {

QString path();

} // namespace TorProductDirectory
