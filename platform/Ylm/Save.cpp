#include <Ylm/Persistence.h>

#include <Hqx/ScopedValue.h>
#include <Hqx/SequentialSet.h>
#include <Ylm/Segment.h>
#include <Ylm/StreamFormat.h>

using namespace Ylm::Format;

/// Everything that a stream names, in index order. Index 0 is null, so an index is a position plus one.
class YlmAddrMap : public HqxSequentialSet<YlmRefBase> {};

void YlmIDed::SeedPtrs(YlmAddrMap& addresses, std::uint32_t) const {
    addresses.push_back(this, true);
}

class YlmSaver : YlmStream {
public:
    YlmSaver(YlmSegment& segment, const YlmSaveOptions& options) : YlmStream(&segment), m_options(options) {
        m_contents.auxDataVersion = options.auxDataVersion;
        m_contents.segment = segment.GetGuid();
        m_contents.lastId = segment.m_lastId;
    }

    YlmBytes Run() {
        const HqxScopedValue version(auxVersionInHand, m_options.auxDataVersion);
        SeedAddresses();
        // Writing an object may add others.
        for (std::size_t i = 0; i < m_records.size(); ++i)
            WriteRecord(i);
        CheckOwnership();
        const std::span output(m_output);
        for (const Record& record : m_records) {
            Entry& entry = m_contents.entries[record.position];
            entry.fields = output.subspan(record.start, record.auxStart - record.start);
            entry.auxData = output.subspan(record.auxStart, record.end - record.auxStart);
        }
        YlmBytes bytes = Assemble(m_contents);
        // The stored copy is now what lives in the segment.
        Segment()->m_closeUnsavedActions.clear();
        return bytes;
    }

private:
    /// An object to be written, and then where it lies in the output.
    struct Record {
        std::size_t position = 0;
        std::size_t start = 0;
        std::size_t auxStart = 0;
        std::size_t end = 0;
    };

    void SeedAddresses() {
        const std::size_t count = Segment()->LiveObjectCount();
        m_addresses.reserve(count);
        m_records.reserve(count);
        // Enough for most documents, so that the records are seldom moved as they grow.
        constexpr std::size_t kBytesPerObject = 64;
        m_output.resize(kBytesPerObject * count);
        for (const YlmIRef* record = Segment()->m_first; record; record = record->next)
            record->object->GetMeta()->SeedPtrs(record->object, m_addresses, 0);
        m_addresses.rehash();
        m_contents.entries.resize(m_addresses.size());
        for (std::size_t position = 0; position < m_addresses.size(); ++position)
            m_records.push_back({position});
    }

    std::uint32_t IndexOf(const YlmRefBase& reference, bool isOwned) override {
        const YlmVMeta* object = reference.GetTarget();
        if (reference.IsNull() || reference.IsTargetDeleted() || (object && !ClassOf(reference).IsPersistent()))
            return 0;
        const std::size_t position = m_addresses.add(reference, false);
        const YlmSegment* home = Ylm::SegmentOf(reference);
        if (position == m_contents.entries.size())
            m_contents.entries.push_back(
                {kExternal, reference.GetIRef()->id, home ? home->GetGuid() : reference.AbsentGuid(), {}, {}});

        if (isOwned && object)
            NoteOwnerOf(position);
        const bool travelsWithUs = object && (isOwned || !home || home == Segment() || home->IsTransient());
        if (Entry& entry = m_contents.entries[position]; travelsWithUs && entry.IsExternal()) {
            entry = Entry();
            m_records.push_back({position});
        }
        return static_cast<std::uint32_t>(position + 1);
    }

    void NoteOwnerOf(std::size_t position) {
        if (m_owners.size() <= position)
            m_owners.resize(position + 1, kNoOwner);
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
        return record.meta ? *record.meta : *record.object->GetMeta();
    }

    void WriteRecord(std::size_t number) {
        Record record = m_records[number];
        m_positionInHand = record.position;
        const YlmRefBase reference = m_addresses[record.position];
        YlmVMeta* object = reference.GetTarget();
        if (!object)
            HqxException::Throw(HqxError(kYlmMisuse, "Ylm/Save", 1), "an object was deleted while it was being saved");
        const HqxScopedValue inHand(objectInHand, object);

        record.start = m_written;
        object->GetMeta()->_Save(object, *this);
        record.auxStart = m_written;
        if (const YlmAuxData* auxData = object->GetAuxData())
            auxData->Save(*this);
        record.end = m_written;
        m_records[number] = record;

        Entry& entry = m_contents.entries[record.position];
        entry.classNumber = StoredClassOf(reference);
        entry.id = Ylm::SegmentOf(object) == Segment() ? object->GetIRef()->id : ++m_contents.lastId;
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
        m_contents.classes.push_back(storedClass);
        return static_cast<std::uint32_t>(m_contents.classes.size() - 1);
    }

    const YlmSaveOptions& m_options;
    Contents m_contents;
    YlmAddrMap m_addresses;
    std::vector<Record> m_records;
    std::vector<std::uint32_t> m_classNumbers; ///< By ordinal.
    static constexpr std::size_t kNoOwner = SIZE_MAX;
    std::vector<std::size_t> m_owners; ///< By position, as far as the last owned object.
    std::size_t m_positionInHand = 0;
};

YlmBytes Ylm::SaveSegment(YlmSegment& segment, const YlmSaveOptions& options) {
    return YlmSaver(segment, options).Run();
}
