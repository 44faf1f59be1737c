// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: RTF text read into a document and written back.
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzMain.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzmain::initialize(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzentry::rtfText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
