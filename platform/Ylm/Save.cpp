#include <Ylm/Persistence.h>

#include <Hqx/ScopedValue.h>
#include <Ylm/Segment.h>
#include <Ylm/StreamFormat.h>

#include <unordered_map>

using namespace Ylm::Format;

/// Everything that a stream names, in index order, and where each one's row lies. Index 0 is null, so an index is a
/// position plus one.
///
/// The segment's own objects are found through a table by id. Ids are dense and follow the order of creation, as the
/// positions mostly do, so a save reads the table nearly in order, where a hash would scatter its reads over the whole
/// model. Other targets, and objects whose id lies outside the table or is shared, are hashed.
class YlmAddrMap {
public:
    /// The row of an entry that is still to be written. No row starts there, since the head comes first.
    static constexpr std::size_t kUnwritten = 0;
    /// Marks a row that lies among the external ones.
    static constexpr std::size_t kExternalRow = std::size_t{1} << 63;

    struct Slot {
        YlmRefBase reference;
        std::size_t row = kUnwritten; ///< Where the entry's row begins in the output, or among the external rows.
    };
    struct Added {
        std::size_t position = 0;
        bool isNew = false;
    };

    YlmAddrMap(const YlmSegment* segment, std::uint32_t lastId, std::size_t count)
        : m_segmentSlot(segment->RecordSlot()) {
        m_slots.reserve(count);
        // Beyond that many ids for each object, made and deleted since, a table would take more memory than a hash.
        constexpr std::size_t kMaxIdsPerObject = 4;
        constexpr std::size_t kSmallTable = 4096;
        if (lastId <= kMaxIdsPerObject * count + kSmallTable)
            m_byId.resize(std::size_t{lastId} + 1, kNone);
    }

    std::size_t size() const { return m_slots.size(); }
    Slot& operator[](std::size_t position) { return m_slots[position]; }
    const Slot& operator[](std::size_t position) const { return m_slots[position]; }

    /// While the segment's objects are seeded, the record of the object in hand, so that entering it need not read the
    /// object.
    void SetRecordInHand(YlmIRef* record) { m_recordInHand = record; }
    void Seed(const YlmVMeta* object) {
        if (m_recordInHand && m_recordInHand->object == object)
            Add(*m_recordInHand);
        else
            Add(YlmRefBase(object));
    }

    /// Finds or enters a reference that is not null. A reference is copied only when it is entered.
    Added Add(const YlmRefBase& reference) { return Add(*reference.GetIRef()); }

private:
    static constexpr std::uint32_t kNone = 0;

    Added Add(YlmIRef& record) {
        if (record.segmentSlot == m_segmentSlot && record.id < m_byId.size()) {
            std::uint32_t& index = m_byId[record.id];
            if (index == kNone) {
                index = Append(record);
                return {index - 1, true};
            }
            if (m_slots[index - 1].reference.GetIRef() == &record)
                return {index - 1, false};
        }
        const auto [found, isNew] = m_others.try_emplace(YlmRefBase::FromIRef(&record), kNone);
        if (isNew)
            found->second = Append(record);
        return {found->second - 1, isNew};
    }

    /// Answers the new entry's index.
    std::uint32_t Append(YlmIRef& record) {
        m_slots.push_back({YlmRefBase::FromIRef(&record)});
        return static_cast<std::uint32_t>(m_slots.size());
    }

    std::uint32_t m_segmentSlot = 0;
    YlmIRef* m_recordInHand = nullptr;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_byId;                      ///< The index of each id of the segment, or `kNone`.
    std::unordered_map<YlmRefBase, std::uint32_t> m_others; ///< Their indexes.
};

void YlmIDed::SeedPtrs(YlmAddrMap& addresses, std::uint32_t) const {
    addresses.Seed(this);
}

class YlmSaver : YlmStream {
public:
    YlmSaver(YlmSegment& segment, const YlmSaveOptions& options)
        : YlmStream(&segment), m_options(options), m_addresses(&segment, segment.m_lastId, segment.LiveObjectCount()) {
        m_hasLevelWriters = !options.writers.empty();
        m_head.auxDataVersion = options.auxDataVersion;
        m_head.segment = segment.GetGuid();
        m_head.lastId = segment.m_lastId;
    }

    YlmBytes Run() {
        const HqxScopedValue version(auxVersionInHand, m_options.auxDataVersion);
        SeedAddresses();
        // Writing an object may add others. Each row begins with the object's record and then the object, so the
        // records are asked for well ahead, and the objects, whose records have come by then, half as far.
        constexpr std::size_t kFetchAhead = 16;
        for (std::size_t i = 0; i < m_queue.size(); ++i) {
            if (i + kFetchAhead < m_queue.size())
                __builtin_prefetch(m_addresses[m_queue[i + kFetchAhead]].reference.GetIRef());
            if (i + kFetchAhead / 2 < m_queue.size())
                __builtin_prefetch(m_addresses[m_queue[i + kFetchAhead / 2]].reference.GetTarget());
            WriteRow(m_queue[i]);
        }
        CheckOwnership();
        YlmBytes bytes = m_queue.size() == m_addresses.size() && m_isQueueInIndexOrder ? PutHeadBeforeRows()
                                                                                       : AssembleInIndexOrder();
        Ylm::SealStream(bytes);
        // The stored copy is now what lives in the segment.
        Segment()->m_closeUnsavedActions.clear();
        return bytes;
    }

private:
    void SeedAddresses() {
        const std::size_t count = Segment()->LiveObjectCount();
        m_queue.reserve(count);
        // The class is read from the record, so that seeding need not touch the objects.
        for (YlmIRef* record = YlmIRef::AtOrNull(Segment()->m_first); record;
             record = YlmIRef::AtOrNull(record->next)) {
            const YlmMetaType* meta = record->Meta() ? record->Meta() : record->object->GetMeta();
            const std::size_t seeded = m_addresses.size();
            m_addresses.SetRecordInHand(record);
            meta->SeedPtrs(record->object, m_addresses, 0);
            if (m_addresses.size() != seeded)
                ExpectClassesOf(meta);
        }
        m_addresses.SetRecordInHand(nullptr);
        for (std::size_t position = 0; position < m_addresses.size(); ++position)
            Enqueue(position);
        // Enough for most documents, so that the rows are seldom moved as they grow.
        constexpr std::size_t kBytesPerObject = 64;
        m_rowsStart = HeadSize(m_expectedClassCount);
        m_output.resize(m_rowsStart + kBytesPerObject * count);
        m_written = m_rowsStart;
    }

    /// Counts the classes that writing the object will enter into the class table, so that the rows can start where
    /// the head will end.
    void ExpectClassesOf(const YlmMetaType* meta) {
        for (; meta && meta->IsPersistent(); meta = meta->GetBase()) {
            if (meta->Ordinal() >= m_isClassExpected.size())
                m_isClassExpected.resize(meta->Ordinal() + 1, 0);
            if (std::exchange(m_isClassExpected[meta->Ordinal()], 1) != 0)
                return;
            ++m_expectedClassCount;
        }
    }

    void Enqueue(std::size_t position) {
        m_isQueueInIndexOrder = m_isQueueInIndexOrder && position == m_queue.size();
        m_queue.push_back(position);
    }

    std::uint32_t IndexOf(const YlmRefBase& reference, bool isOwned) override {
        const YlmVMeta* object = reference.GetTarget();
        if (reference.IsNull() || reference.IsTargetDeleted() || (object && !ClassOf(reference).IsPersistent()))
            return 0;
        const auto [position, isNew] = m_addresses.Add(reference);
        // Most references lead within the segment, which their records tell without looking up the segment.
        const bool isHere = reference.GetIRef()->segmentSlot == Segment()->RecordSlot();
        const YlmSegment* home = isHere ? Segment() : Ylm::SegmentOf(reference);
        if (isOwned && object)
            NoteOwnerOf(position);
        const bool travelsWithUs = object && (isOwned || isHere || !home || home->IsTransient());
        std::size_t& row = m_addresses[position].row;
        if (travelsWithUs && (isNew || (row & YlmAddrMap::kExternalRow))) {
            row = YlmAddrMap::kUnwritten;
            Enqueue(position);
        } else if (isNew) {
            row = YlmAddrMap::kExternalRow | m_externalRows.size();
            m_externalRows.resize(m_externalRows.size() + kExternalRowSize);
            PutExternalRow(m_externalRows.data() + (row & ~YlmAddrMap::kExternalRow), reference.GetIRef()->id,
                           home ? home->GetGuid() : reference.AbsentGuid());
        }
        return static_cast<std::uint32_t>(position + 1);
    }

    void NoteOwnerOf(std::size_t position) {
        if (m_owners.size() <= position)
            m_owners.resize(std::clamp(2 * m_owners.size(), position + 1, m_addresses.size()), kNoOwner);
        m_owners[position] = m_positionInHand;
    }

    /// A stream that the load would refuse for its owning pointers would lose the document, so the save refuses first.
    void CheckOwnership() const {
        if (m_owners.empty())
            return;
        const auto ownerOf = [this](std::size_t position) {
            return position < m_owners.size() ? m_owners[position] : kNoOwner;
        };
        std::vector<std::uint32_t> depths(m_addresses.size(), 0);
        std::vector<std::size_t> path;
        for (std::size_t start = 0; start < m_owners.size(); ++start) {
            // Most objects have no owner, or one whose depth is known.
            if (const std::size_t owner = m_owners[start]; depths[start] == 0) {
                if (owner == kNoOwner) {
                    depths[start] = 1;
                    continue;
                }
                if (depths[owner] != 0) {
                    depths[start] = depths[owner] + 1;
                    if (depths[start] > YlmMetaContext::kMaxOwnedDepth)
                        Refuse("owned objects nest too deeply");
                    continue;
                }
            }
            std::size_t position = start;
            for (; depths[position] == 0 && ownerOf(position) != kNoOwner; position = ownerOf(position)) {
                if (path.size() == depths.size())
                    Refuse("owning pointers form a cycle");
                path.push_back(position);
            }
            if (depths[position] == 0)
                depths[position] = 1; // It has no owner.
            std::uint32_t depth = depths[position];
            for (; !path.empty(); path.pop_back())
                depths[path.back()] = ++depth;
            if (depth > YlmMetaContext::kMaxOwnedDepth)
                Refuse("owned objects nest too deeply");
        }
    }

    [[noreturn]] static void Refuse(const std::string& problem) {
        HqxException::Throw(HqxError(kYlmMisuse, "Ylm/Save", 2), problem + " to be loaded again");
    }

    /// Read from the record, so that writing a reference need not touch its target.
    static const YlmMetaType& ClassOf(const YlmRefBase& live) {
        const YlmIRef& record = *live.GetIRef();
        const YlmMetaType* meta = record.Meta();
        return meta ? *meta : *record.object->GetMeta();
    }

    void WriteRow(std::size_t position) {
        m_positionInHand = position;
        YlmVMeta* object = m_addresses[position].reference.GetTarget();
        if (!object)
            HqxException::Throw(HqxError(kYlmMisuse, "Ylm/Save", 1), "an object was deleted while it was being saved");
        const HqxScopedValue inHand(objectInHand, object);

        // The class number, the id and the lengths are filled in once the fields are written.
        const std::size_t start = m_written;
        const std::size_t fieldsLength = start + kRowStart;
        Extend(kRowStart + kLengthSize);
        object->GetMeta()->_Save(object, *this);
        const std::size_t auxDataLength = m_written;
        Extend(kLengthSize);
        if (const YlmAuxData* auxData = object->GetAuxData())
            auxData->Save(*this);

        PutAt(start, StoredClassOf(m_addresses[position].reference));
        PutAt(start + sizeof(std::uint32_t),
              Ylm::SegmentOf(object) == Segment() ? object->GetIRef()->id : ++m_head.lastId);
        PutAt(fieldsLength, auxDataLength - fieldsLength - kLengthSize);
        PutAt(auxDataLength, m_written - auxDataLength - kLengthSize);
        m_addresses[position].row = start;
    }

    static constexpr std::size_t kLengthSize = sizeof(std::uint32_t);

    void PutAt(std::size_t at, std::size_t value) {
        const auto number = static_cast<std::uint32_t>(value);
        std::memcpy(m_output.data() + at, &number, sizeof number);
    }

    /// The rows lie in index order after the room left for the head, which is moved when the head does not fit.
    YlmBytes PutHeadBeforeRows() {
        const YlmBytes head = AssembleHead(m_head, static_cast<std::uint32_t>(m_addresses.size()));
        const std::size_t rowsSize = m_written - m_rowsStart;
        if (head.size() != m_rowsStart) {
            if (m_output.size() < head.size() + rowsSize)
                m_output.resize(head.size() + rowsSize);
            std::memmove(m_output.data() + head.size(), m_output.data() + m_rowsStart, rowsSize);
        }
        std::ranges::copy(head, m_output.begin());
        m_output.resize(head.size() + rowsSize);
        return std::move(m_output);
    }

    YlmBytes AssembleInIndexOrder() const {
        std::vector<std::span<const std::uint8_t>> rows;
        rows.reserve(m_addresses.size());
        std::size_t size = 0;
        for (std::size_t position = 0; position < m_addresses.size(); ++position) {
            rows.push_back(RowAt(m_addresses[position].row));
            size += rows.back().size();
        }
        YlmBytes bytes = AssembleHead(m_head, static_cast<std::uint32_t>(m_addresses.size()));
        bytes.reserve(bytes.size() + size);
        for (const std::span<const std::uint8_t> row : rows)
            bytes.insert(bytes.end(), row.begin(), row.end());
        return bytes;
    }

    std::span<const std::uint8_t> RowAt(std::size_t row) const {
        if (row & YlmAddrMap::kExternalRow)
            return std::span(m_externalRows).subspan(row & ~YlmAddrMap::kExternalRow, kExternalRowSize);
        const auto lengthAt = [this](std::size_t at) {
            std::uint32_t length = 0;
            std::memcpy(&length, m_output.data() + at, sizeof length);
            return std::size_t{length} + sizeof length;
        };
        const std::size_t fields = lengthAt(row + kRowStart);
        return std::span(m_output).subspan(row, kRowStart + fields + lengthAt(row + kRowStart + fields));
    }

    bool SaveLevelByOption(const YlmMetaType& level, const YlmVMeta* object) override {
        const auto writer = m_options.writers.find(&level);
        if (writer == m_options.writers.end())
            return false;
        writer->second(object, *this);
        return true;
    }

    std::uint32_t StoredClassOf(const YlmRefBase& object) {
        const auto option = m_options.storedClasses.find(object);
        if (option == m_options.storedClasses.end())
            return ClassNumber(*object.GetTarget()->GetMeta());
        if (const YlmMetaType* known = YlmMetaType::Get(&option->second))
            return ClassNumber(*known);
        return AddClass({option->second, 0});
    }

    /// Enters the class and its bases into the class table when they are new.
    std::uint32_t ClassNumber(const YlmMetaType& meta) {
        if (meta.Ordinal() >= m_classNumbers.size())
            m_classNumbers.resize(meta.Ordinal() + 1, kExternal);
        if (m_classNumbers[meta.Ordinal()] == kExternal) {
            if (meta.GetBase() && meta.GetBase()->IsPersistent())
                ClassNumber(*meta.GetBase());
            const auto option = m_options.revisions.find(&meta);
            const std::uint16_t revision = option == m_options.revisions.end() ? meta.GetRevID() : option->second;
            m_classNumbers[meta.Ordinal()] = AddClass({meta.GetID(), revision});
        }
        return m_classNumbers[meta.Ordinal()];
    }

    std::uint32_t AddClass(const StoredClass& storedClass) {
        m_head.classes.push_back(storedClass);
        return static_cast<std::uint32_t>(m_head.classes.size() - 1);
    }

    const YlmSaveOptions& m_options;
    Head m_head;
    YlmAddrMap m_addresses;
    std::vector<std::size_t> m_queue; ///< The positions to be written, in the order in which they came.
    bool m_isQueueInIndexOrder = true;
    std::size_t m_rowsStart = 0;
    YlmBytes m_externalRows;
    std::vector<std::uint8_t> m_isClassExpected; ///< By ordinal.
    std::size_t m_expectedClassCount = 0;
    std::vector<std::uint32_t> m_classNumbers; ///< By ordinal.
    static constexpr std::size_t kNoOwner = SIZE_MAX;
    std::vector<std::size_t> m_owners; ///< By position, at least as far as the last owned object.
    std::size_t m_positionInHand = 0;
};

YlmBytes Ylm::SaveSegment(YlmSegment& segment, const YlmSaveOptions& options) {
    return YlmSaver(segment, options).Run();
}
