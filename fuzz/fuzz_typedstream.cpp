// libFuzzer target: typedstream archives through the container reader and every store decoder.
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzMain.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzmain::initialize(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzentry::typedstream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
