// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The typedstream container in one include: the archive as read, its reader and writer, the
// typed coders and the Foundation classes.
#include "common/typedstream/Archive.h"
#include "common/typedstream/Coder.h"
#include "common/typedstream/Foundation.h"
#include "common/typedstream/Writer.h"
