// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The typedstream container in one include: the archive as read, its reader and writer, the
// typed coders and the Foundation classes.
#include "formats/typedstream/Archive.h"
#include "formats/typedstream/Coder.h"
#include "formats/typedstream/Foundation.h"
#include "formats/typedstream/Writer.h"
