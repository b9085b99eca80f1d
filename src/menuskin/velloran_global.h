/*
 * VELLORAN_EXPORT exports symbols while building the library and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(VELLORAN_LIBRARY)
#define VELLORAN_EXPORT Q_DECL_EXPORT
#else
#define VELLORAN_EXPORT Q_DECL_IMPORT
#endif
