// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The bytes of the container that the reader and the writer share.
namespace ts {

inline constexpr char kSignatureLittle[] = "streamtyped";
inline constexpr char kSignatureBig[] = "typedstream";
inline constexpr int kSignatureLength = 11;
inline constexpr int kSystemVersion = 1000;

inline constexpr signed char kTagInt16 = -127; // 81
inline constexpr signed char kTagInt32 = -126; // 82
inline constexpr signed char kTagReal = -125;  // 83
inline constexpr signed char kTagNew = -124;   // 84
inline constexpr signed char kTagNil = -123;   // 85
inline constexpr signed char kTagEnd = -122;   // 86
inline constexpr signed char kTagInt64 = -121; // 87
inline constexpr int kReferenceBias = 110;     // a reference to index n is written as n - 110
inline constexpr int kMaxTypeNesting = 64;

// Archives larger than this are refused before anything is read: no store comes near it,
// and offsets into the data fit an int.
inline constexpr qint64 kMaxArchiveSize = qint64(1) << 30;

inline bool isTag(signed char b)
{
    return b <= -111; // 80 .. 91
}

} // namespace ts
