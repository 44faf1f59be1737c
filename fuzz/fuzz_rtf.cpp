// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: RTF text read into a document and written back.
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzMain.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzmain::initialize(argc, argv, true);
    return 0;
}

// The layout of what was read may take time in proportion to the input, never more: a
// second, and a millisecond more for every 50 bytes (generous under the fuzzer's
// instrumentation). Nested tables or many tabs laid out in time growing faster than the text
// stop the run here, with the input kept.
constexpr qint64 kLayoutBaseMs = 1000;
constexpr qint64 kLayoutBytesPerMs = 50;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const qint64 ms =
        fuzzentry::rtfText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (ms > kLayoutBaseMs + qint64(size) / kLayoutBytesPerMs)
        fuzzentry::fail("the layout of the text read takes far longer than its size allows");
    return 0;
}
