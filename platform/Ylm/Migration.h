#pragma once

#include <Ylm/Ref.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/// What a migrator is given: one for each segment and queue, for the length of a load.
class VEXADIL_PLATFORM_API YlmSegmentMigrationContext {
public:
    explicit YlmSegmentMigrationContext(YlmSegment* segment) : m_segment(segment) {}
    virtual ~YlmSegmentMigrationContext() = default;

    YlmSegment* Segment() const { return m_segment; }
    virtual bool IsEmpty() const = 0;

private:
    YlmSegment* m_segment = nullptr;
};

/// A queue of objects. It does not keep them alive, and migrators may delete them.
class VEXADIL_PLATFORM_API YlmSegmentMigrationContextYlmRef : public YlmSegmentMigrationContext {
public:
    using YlmSegmentMigrationContext::YlmSegmentMigrationContext;

    void Add(const YlmRef<YlmIDed>& object) { m_queue.push_back(object); }
    std::uint32_t Objects() const { return static_cast<std::uint32_t>(m_queue.size()); }
    YlmRef<YlmIDed> Object(std::uint32_t position) const { return m_queue.at(position); }
    const std::vector<YlmRef<YlmIDed>>& Queue() const { return m_queue; }
    bool IsEmpty() const override { return m_queue.empty(); }

private:
    std::vector<YlmRef<YlmIDed>> m_queue;
};

/// Repairs what can only be repaired once a whole segment is loaded. Migrators run in the order of their construction.
class VEXADIL_PLATFORM_API YlmSegmentMigrator {
public:
    explicit YlmSegmentMigrator(std::wstring key);
    virtual ~YlmSegmentMigrator();
    YlmSegmentMigrator(const YlmSegmentMigrator&) = delete;
    YlmSegmentMigrator& operator=(const YlmSegmentMigrator&) = delete;

    /// Null for an unknown key.
    static YlmSegmentMigrator* Get(const std::wstring& key);

    /// Runs once for each of the migrator's queues that is not empty.
    virtual void Migrate(YlmSegmentMigrationContextYlmRef* context) = 0;
    /// Makes the queue that is opened by naming this migrator.
    virtual std::unique_ptr<YlmSegmentMigrationContextYlmRef> AllocateContext(YlmSegment* segment);

protected:
    /// Makes the queue opened with class `T` and this index feed the migrator. `T` need not be registered yet.
    template <class T>
    void TakeQueue(std::uint32_t index) {
        m_queues.emplace_back(&YlmMeta<T>::c_pTheOnlyOne, index);
    }

private:
    friend class YlmMigrationQueues;

    std::wstring m_key;
    std::vector<std::pair<YlmMetaType* const*, std::uint32_t>> m_queues;
};

/// The queues of one load.
class YlmMigrationQueues {
public:
    explicit YlmMigrationQueues(YlmSegment& segment) : m_segment(&segment) {}

    YlmSegmentMigrationContextYlmRef* Open(const YlmMetaType& meta, std::uint32_t index);
    YlmSegmentMigrationContextYlmRef* Open(YlmSegmentMigrator& migrator);
    void RunMigrators();

private:
    /// A registered meta type and an index, or a migrator and 0.
    using Key = std::pair<const void*, std::uint32_t>;

    void Run(YlmSegmentMigrator& migrator, const Key& key);

    YlmSegment* m_segment = nullptr;
    std::map<Key, std::unique_ptr<YlmSegmentMigrationContextYlmRef>> m_contexts;
};

namespace Ylm {

/// Opens a queue of a segment that is being loaded. Null at any other time, and for a null class or migrator.
VEXADIL_PLATFORM_API YlmSegmentMigrationContextYlmRef*
SegmentMigrationContextYlmRef(YlmSegment* segment, const YlmMetaType* meta, std::uint32_t index);
VEXADIL_PLATFORM_API YlmSegmentMigrationContextYlmRef* SegmentMigrationContextYlmRef(YlmSegment* segment,
                                                                                     YlmSegmentMigrator* migrator);

/// Adds the object to that queue of its own segment, when there is one.
VEXADIL_PLATFORM_API void QueueForMigration(YlmIDed* object, const YlmMetaType* meta, std::uint32_t index);
VEXADIL_PLATFORM_API void QueueForMigration(YlmIDed* object, const std::wstring& migratorKey);

} // namespace Ylm
