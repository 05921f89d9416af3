#include <Ylm/Migration.h>

#include <Os/Immortal.h>
#include <Ylm/Segment.h>

#include <algorithm>

namespace {

std::vector<YlmSegmentMigrator*>& Migrators() {
    return Os::Immortal<std::vector<YlmSegmentMigrator*>>();
}

} // namespace

YlmSegmentMigrator::YlmSegmentMigrator(std::wstring key) : m_key(std::move(key)) {
    Migrators().push_back(this);
}

YlmSegmentMigrator::~YlmSegmentMigrator() {
    std::erase(Migrators(), this);
}

YlmSegmentMigrator* YlmSegmentMigrator::Get(const std::wstring& key) {
    const auto found = std::ranges::find(Migrators(), key, &YlmSegmentMigrator::m_key);
    return found == Migrators().end() ? nullptr : *found;
}

std::unique_ptr<YlmSegmentMigrationContextYlmRef> YlmSegmentMigrator::AllocateContext(YlmSegment* segment) {
    return std::make_unique<YlmSegmentMigrationContextYlmRef>(segment);
}

YlmSegmentMigrationContextYlmRef* YlmMigrationQueues::Open(const YlmMetaType& meta, std::uint32_t index) {
    auto& context = m_contexts[{meta.CurrentInst(), index}];
    if (!context)
        context = std::make_unique<YlmSegmentMigrationContextYlmRef>(m_segment);
    return context.get();
}

YlmSegmentMigrationContextYlmRef* YlmMigrationQueues::Open(YlmSegmentMigrator& migrator) {
    auto& context = m_contexts[{&migrator, 0}];
    if (!context)
        context = migrator.AllocateContext(m_segment);
    return context.get();
}

void YlmMigrationQueues::RunMigrators() {
    for (std::size_t i = 0; i < Migrators().size(); ++i) {
        YlmSegmentMigrator& migrator = *Migrators()[i];
        Run(migrator, {&migrator, 0});
        for (const auto& [meta, index] : migrator.m_queues)
            Run(migrator, {*meta, index});
    }
}

void YlmMigrationQueues::Run(YlmSegmentMigrator& migrator, const Key& key) {
    const auto found = m_contexts.find(key);
    if (found != m_contexts.end() && found->second && !found->second->IsEmpty())
        migrator.Migrate(found->second.get());
}

namespace Ylm {

YlmSegmentMigrationContextYlmRef* SegmentMigrationContextYlmRef(YlmSegment* segment, const YlmMetaType* meta,
                                                                std::uint32_t index) {
    return segment && segment->MigrationQueues() && meta ? segment->MigrationQueues()->Open(*meta, index) : nullptr;
}

YlmSegmentMigrationContextYlmRef* SegmentMigrationContextYlmRef(YlmSegment* segment, YlmSegmentMigrator* migrator) {
    return segment && segment->MigrationQueues() && migrator ? segment->MigrationQueues()->Open(*migrator) : nullptr;
}

void QueueForMigration(YlmIDed* object, const YlmMetaType* meta, std::uint32_t index) {
    if (auto* context = SegmentMigrationContextYlmRef(SegmentOf(object), meta, index))
        context->Add(object);
}

void QueueForMigration(YlmIDed* object, const std::wstring& migratorKey) {
    if (auto* context = SegmentMigrationContextYlmRef(SegmentOf(object), YlmSegmentMigrator::Get(migratorKey)))
        context->Add(object);
}

} // namespace Ylm
