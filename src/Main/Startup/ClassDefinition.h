#pragma once

#include <vexadil/Library.h>

#include <Ylm/Meta.h>

/// States the identity of one of the library's classes. Registries.cpp installs it.
#define KZX_DEFINE_CLASS(Class, guid, revision, flags)                                                                 \
    YLM_DEFINE_CLASS(Class, HqxGUID(guid), revision, flags, GetLibraryGuid())

/// The same for a class that is never stored.
#define KZX_DEFINE_TRANSIENT_CLASS(Class) YLM_DEFINE_CLASS(Class, HqxGUID(), 0, kYlmTransientClass, GetLibraryGuid())
