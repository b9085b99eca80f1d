#pragma once

#include <QString>

#include <functional>

class QImage;

namespace strevant::platform {

// Writes a file through a temporary file in the target's folder and renames
// it over the target once complete, so a failed write keeps the earlier file.
// `write` fills the temporary path and returns false on failure. Throws
// VbException: 76 when the folder is missing, 70 when the folder or the
// target refuses the write, 75 for any other failure.
void saveReplacing(const QString& target, const std::function<bool(const QString& temporary)>& write);

// A picture saved as a Windows bitmap in the same way.
void saveBitmap(const QImage& image, const QString& target);

} // namespace strevant::platform
