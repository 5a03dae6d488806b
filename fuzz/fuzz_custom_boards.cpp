// The custom-boards file ("OriginalBoard"): whatever it holds reads into the
// board dictionary without a crash, and the dictionary written back reads as
// the same dictionary.

#include "harness.h"

#include "records/boards_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    records::BoardDictionary dict;
    records::parseBoardsFile(bytes, dict);
    const QByteArray written = records::boardsFileBytes(dict);
    records::BoardDictionary reread;
    records::parseBoardsFile(written, reread);
    fuzz::check(reread == dict, "a written boards file reads back the same boards");
    return 0;
}
