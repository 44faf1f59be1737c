// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: typedstream archives through the container reader and writer, every store
// decoder and the page loaders that read the store files.
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzMain.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzmain::initialize(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzentry::typedstream(input);
    static const QTemporaryDir home;
    fuzzentry::typedstreamFiles(input, home.path());
    return 0;
}
