#pragma once

#include <Ylm/MetaContext.h>

#include <algorithm>
#include <unordered_map>

/// The loaded object if it is a `T`. The class is read from the object's record, which the whole-load checks reach
/// anyway, so that they need not touch the many objects of other classes.
template <class T>
const T* LoadedAs(const YlmRef<YlmVMeta>& loaded) {
    return Ylm::TargetIsA<T>(loaded) ? static_cast<const T*>(loaded.GetTarget()) : nullptr;
}

/// The loaded objects that are a `T`, in index order.
template <class T>
std::vector<const T*> LoadedObjects(const YlmMetaContext& context) {
    std::vector<const T*> objects;
    for (const YlmRef<YlmVMeta>& loaded : context.GetAddrVector()) {
        if (const T* object = LoadedAs<T>(loaded))
            objects.push_back(object);
    }
    return objects;
}

/// Fails the load when the links between `T`s loop, or nest deeper than a recursive walk can bear. The walks start
/// from `starts`, which must hold every loaded `T` that has links. `linksOf(object)` returns a vector of references
/// to the objects one level on. Each object is asked once or twice.
template <class T, class LinksOf>
void CheckNesting(const YlmMetaContext& context, const std::vector<const T*>& starts, const std::string& what,
                  LinksOf linksOf) {
    struct Step {
        const T* object;
        decltype(linksOf(std::declval<const T&>())) links;
        std::size_t next = 0;
        std::uint32_t height = 1;
    };
    constexpr std::uint32_t kOnPath = 0;
    std::unordered_map<const T*, std::uint32_t> heights;
    std::vector<Step> path;

    for (const T* start : starts) {
        if (heights.contains(start))
            continue;
        path.push_back({start, linksOf(*start)});
        if (path.back().links.empty())
            path.clear();
        else
            heights[start] = kOnPath;

        while (!path.empty()) {
            Step& step = path.back();
            if (step.height > YlmMetaContext::kMaxOwnedDepth)
                context.Fail(what + " nest too deeply");
            if (step.next == step.links.size()) {
                heights[step.object] = step.height;
                path.pop_back();
                continue;
            }
            const T* linked = step.links[step.next].GetTarget();
            if (!linked) {
                ++step.next;
            } else if (const auto [known, isNew] = heights.try_emplace(linked, kOnPath); isNew) {
                path.push_back({linked, linksOf(*linked)});
            } else if (known->second == kOnPath) {
                context.Fail(what + " form a loop");
            } else {
                step.height = std::max(step.height, known->second + 1);
                ++step.next;
            }
        }
    }
}
