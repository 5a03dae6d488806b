// The records one member writes and every other member reads: the member
// status record (MCPR), the rename (MCRN) and the login line. Whatever the
// bytes, a record the lounge accepts has exactly its fields and puts into the
// member list nothing that could split a record or a field.

#include "wire/lounge_wire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool hasSeparator(std::string_view s)
{
    return s.find_first_of(std::string_view("\t\r\n\x01\x02", 5)) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qvl::wire;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    if (isValidStatusRecord(bytes)) {
        std::size_t soh = 0;
        for (char c : bytes) {
            soh += c == kSoh;
            check(c != '\t' && c != '\r' && c != '\n' && c != kStx, "no separator of the list in a status record");
        }
        check(soh == 7 && bytes.back() == kSoh, "seven fields, each ending in SOH");
        const std::string list = buildMSMM({{1, 2, bytes, "n", "c"}});
        check(list.find('\r') == std::string::npos, "one record");
    }

    if (const auto r = parseRename(bytes)) {
        check(!hasSeparator(r->name) && !hasSeparator(r->color), "a clean name and colour");
        check(r->appId.has_value() == r->trueId.has_value(), "both IDs or none");
        check(isCleanText(r->name, kMaxNameBytes), "the name is clean text");
    }

    const LoginParse p = parseLoginLine(bytes);
    if (p.verdict == LoginVerdict::Accepted) {
        const LoginRecord &r = p.line.record;
        for (const std::string *f : {&r.handle, &r.appId, &r.platform, &r.machineId, &r.trueId, &p.line.property})
            check(!hasSeparator(*f) && f->find(kEtx) == std::string::npos, "login fields are clean");
        check(p.line.creatorCode.size() == 4, "a four-byte creator code");
        check(p.line.version == kProtocolVersion, "this version");
    }
    (void)splitCommand(bytes);
    return 0;
}
