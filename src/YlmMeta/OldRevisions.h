#pragma once

#include <Ylm/Meta.h>

/// Ends the load when the class level in hand was stored before the oldest revision that can still be read.
/// `reader` is the stream or the meta context.
template <class Reader>
void RefuseRevisionsBefore(std::uint16_t oldest, const Reader& reader, const char* source, std::int32_t line) {
    if (reader.StoredRevision() < oldest)
        HqxException::Throw(HqxError(kYlmRevisionRefused, source, line), "the stored revision is too old");
}
