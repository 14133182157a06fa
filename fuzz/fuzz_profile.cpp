// The profile file: the header's count and the records, from any bytes.
#include "store/alertrow.h"
#include "store/messagecontent.h"
#include "store/profilefile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProfileContents contents = ProfileFile::decode(bytes);
    if (contents.header.count < 0 || contents.header.count > ProfileFile::MaxAlerts)
        __builtin_trap();
    if (contents.records.size() != (contents.header.headerEmpty ? 0 : contents.header.count))
        __builtin_trap();
    for (const AlertRecord& record : contents.records) {
        // Every record reads back to the very bytes it came from.
        const AlertRecord again = AlertRecord::fromBytes(record.toBytes().constData(), AlertRecord::Size);
        if (!(again == record))
            __builtin_trap();
        (void)MessageContent::decode(record.MessageField);
        (void)AlertRow::atStartup(record).tooltip();
    }
    return 0;
}
