/*
 * Exports the library's symbols when KIVARO_LIBRARY is defined, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KIVARO_LIBRARY)
#define KIVARO_EXPORT Q_DECL_EXPORT
#else
#define KIVARO_EXPORT Q_DECL_IMPORT
#endif
