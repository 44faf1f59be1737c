// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/UserMessage.h"

// Whether a change to a store reached the disk. A list's operations answer it, so that every
// door (the window, a command, D-Bus) can say so: a command reports nothing as done that is
// not on disk. The message is the store's own ("Could not save ...: No space left on device").
struct SaveResult
{
    bool saved = true;
    UserMessage message;

    explicit operator bool() const { return saved; }
    static SaveResult ok() { return {}; }
    static SaveResult failed(const UserMessage &message) { return {false, message}; }
};
