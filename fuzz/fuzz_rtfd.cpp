// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: RTFD bundles (text, attachments, leftovers of an interrupted save) read
// from a scratch folder and saved back.
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzMain.h"

#include <QTemporaryDir>

namespace {
QTemporaryDir *scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzmain::initialize(argc, argv, true);
    scratch = new QTemporaryDir;
    std::atexit([] { delete scratch; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzentry::rtfdBundle(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                          scratch->filePath(QStringLiteral("bundle")));
    return 0;
}
