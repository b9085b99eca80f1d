#pragma once

// The picture filters of the toolbar and the button: a silhouette for lit
// pictures and a grey copy for disabled ones.

#include "menuskin/memdc.h"

namespace velloran {

// The picture on a magenta surface of its own size; every pixel that is not
// magenta becomes the button-shadow colour when its luminance is below the
// threshold, else magenta.
VELLORAN_EXPORT MemDC MakeShadowImage(const ControlPicture& picture, OleColor mask, int threshold);

// The picture on a magenta surface; magenta and the sixteen even greys stay,
// every other pixel becomes grey 0.33 R + 0.59 G + 0.11 B, rounded and
// clamped to 255.
VELLORAN_EXPORT MemDC MakeDisabledImage(const ControlPicture& picture, OleColor mask);

} // namespace velloran
