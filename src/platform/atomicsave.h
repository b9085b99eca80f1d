#pragma once

#include "platform/filewrite.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QImage;

namespace strevant::platform {

// Writes a file through a temporary file in the target's folder and renames
// it over the target once complete and synced to the disk, so a failed write
// keeps the earlier file. `write` fills the temporary path and tells how that
// ended. Throws VbException: 76 when the folder is missing, 70 when the folder
// or the target refuses the write, 61 when the write or the sync failed for
// lack of space, 75 for any other failure.
void saveReplacing(const QString& target, const std::function<WriteResult(const QString& temporary)>& write);

// Bytes formed in memory saved in the same way.
void saveBytes(const QByteArray& bytes, const QString& target);

// A picture saved as a Windows bitmap in the same way.
void saveBitmap(const QImage& image, const QString& target);

} // namespace strevant::platform
