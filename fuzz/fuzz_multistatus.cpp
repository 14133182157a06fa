// A server's multistatus answer from any bytes: reading it ends, and what it reads is consistent: every
// address absolute and written canonically, so that the sync compares what it can compare.
#include "sync/davaddress.h"
#include "sync/multistatus.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QUrl request(QStringLiteral("https://dav.example.org/marie/alertes/"));
    const MultistatusParse parsed = MultistatusParser::parse(bytes, request);
    (void)davErrorNames(bytes, QStringLiteral("DAV:"), QStringLiteral("valid-sync-token"));
    if (!parsed.result) {
        if (parsed.error.isEmpty())
            __builtin_trap();
        return 0;
    }
    for (const DavResource& resource : parsed.result->responses) {
        if (!resource.href.isValid() || resource.href.isRelative() ||
            DavAddress::canonical(resource.href) != resource.href)
            __builtin_trap();
        (void)DavAddress::isDirectMember(request, resource.href);
    }
    return 0;
}
