#pragma once

// What the managers do with their lists of references.

#include <Ylm/Ref.h>

#include <algorithm>
#include <vector>

template <class T>
bool IsListed(const std::vector<YlmRef<T>>& list, const YlmRefBase& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

template <class T>
void EraseFirst(std::vector<YlmRef<T>>& list, const YlmRefBase& entry) {
    if (const auto found = std::find(list.begin(), list.end(), entry); found != list.end())
        list.erase(found);
}

/// The first entry that has a target which passes the test, or null.
template <class T, class Test>
YlmRef<T> FirstLive(const std::vector<YlmRef<T>>& list, Test test) {
    for (const YlmRef<T>& entry : list) {
        if (entry.HasTarget() && test(*entry))
            return entry;
    }
    return {};
}
