#include <Mvx/Style.h>

#include <Os/Immortal.h>
#include <Ylm/Meta.h>
#include <Ylm/Segment.h>

YLM_REGISTER_CLASS(MzxStyle, HqxGUID("3C95E7A1-60BD-4D28-B7F4-A18E2C50D963"), 0, kYlmConcreteClass);

namespace {

struct Repository {
    YlmSegment segment{L"GlobalStyles"};
    YlmRef<MvxGlobalStyleList> list;
};

YlmSegment* GlobalSegment() {
    return &Os::Immortal<Repository>().segment;
}

bool IsGlobal(const YlmRefBase& object) {
    return Ylm::SegmentOf(object) == GlobalSegment();
}

YlmRef<MzxStyle> CounterpartIn(YlmSegment* segment, const YlmRef<MzxStyle>& style) {
    if (!segment || !style.HasTarget())
        return {};
    for (const YlmRef<MzxStyle>& known : segment->Objects<MzxStyle>()) {
        if (known->GetName() == style->GetName())
            return known;
    }
    YlmCloneCommander commander;
    commander.Map(Ylm::SegmentOf(style), segment);
    commander.Add(style);
    commander.CloneObjects();
    return commander.CloneOf(style);
}

} // namespace

void MzxStyle::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_name);
    stream.Write(m_referenceCount);
}

void MzxStyle::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_name);
    stream.Read(m_referenceCount);
}

HqxResult MzxStyle::Clone(MzxStyle* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_name = m_name;
    return {};
}

MvxGlobalStyleList* MvxGlobalStyleList::GetGlobalStyleList() {
    // The host may have emptied the segment.
    YlmRef<MvxGlobalStyleList>& list = Os::Immortal<Repository>().list;
    if (!list.HasTarget())
        list = Ylm::New<MvxGlobalStyleList>(GlobalSegment());
    return list.GetTarget();
}

YlmRef<MzxStyle> MvxGlobalStyleList::CopyGlobalObjToLocalDocument(YlmDatabase* database,
                                                                  const YlmRef<MzxStyle>& style) {
    return CounterpartIn(database ? database->FirstSegment() : nullptr, style);
}

YlmRef<MzxStyle> MvxGlobalStyleList::CopyFromDocToGlobalRepository(const YlmRef<MzxStyle>& style) {
    return CounterpartIn(GlobalSegment(), style);
}

void MvxStyleUtil::ReferenceCount(const MvxStyleList<MzxStyle>& /*owner*/, const YlmRef<MzxStyle>& oldStyle,
                                  const YlmRef<MzxStyle>& newStyle) {
    if (newStyle.HasTarget())
        ++newStyle->m_referenceCount;
    // A stored count may be too low.
    if (oldStyle.HasTarget() && oldStyle->m_referenceCount > 0)
        --oldStyle->m_referenceCount;
}

YlmRef<MzxStyle> MvxStyleUtil::StyleToUseAt(const YlmVMeta* user, const YlmRef<MzxStyle>& style) {
    if (IsGlobal(style) && Ylm::DatabaseOf(user))
        return MvxGlobalStyleList::CopyGlobalObjToLocalDocument(Ylm::DatabaseOf(user), style);
    if (IsGlobal(user) && Ylm::DatabaseOf(style))
        return MvxGlobalStyleList::CopyFromDocToGlobalRepository(style);
    return style;
}

bool MvxStyleUtil::CloneStyleReference(const YlmVMeta* /*source*/, const YlmVMeta* clone, const YlmRef<MzxStyle>& style,
                                       YlmRef<MzxStyle>& out, YlmCloneCommander* commander) {
    if (commander->CloneOf(style).IsNotNull())
        return true;
    const YlmDatabase* from = Ylm::DatabaseOf(style);
    const YlmDatabase* to = Ylm::DatabaseOf(clone);
    out = from && to && from != to ? CounterpartIn(to->FirstSegment(), style) : StyleToUseAt(clone, style);
    return false;
}
