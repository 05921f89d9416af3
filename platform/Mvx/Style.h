#pragma once

#include <Ylm/Ref.h>

#include <string>
#include <vector>

class YlmDatabase;

/// A named style that counts its users, so that the host can purge it when it has none. Nothing here deletes one.
/// The count is stored with the style; a clone or a copy starts at 0.
class VEXADIL_PLATFORM_API MzxStyle : public YlmIDed {
    YLM_DECLARE_CLASS(MzxStyle, YlmIDed)

    explicit MzxStyle(std::wstring name = {}) : m_name(std::move(name)) {}

    /// The styles of one name in a document and in the global repository stand for each other.
    const std::wstring& GetName() const { return m_name; }
    std::uint32_t GetReferenceCount() const { return m_referenceCount; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(MzxStyle* target, YlmCloneCommander* commander) const;

private:
    friend class MvxStyleUtil;

    std::wstring m_name;
    std::uint32_t m_referenceCount = 0;
};

/// The styles that one object uses.
template <class Style>
class MvxStyleList : public std::vector<YlmRef<Style>> {};

/// The repository of the styles that belong to no document: whatever lies in this object's segment.
class VEXADIL_PLATFORM_API MvxGlobalStyleList : public YlmVMeta {
public:
    static MvxGlobalStyleList* GetGlobalStyleList();

    /// The style of the same name at the destination, cloned there when there is none yet. A document keeps its
    /// copies in its first segment. Null without a style or such a segment.
    static YlmRef<MzxStyle> CopyGlobalObjToLocalDocument(YlmDatabase* database, const YlmRef<MzxStyle>& style);
    static YlmRef<MzxStyle> CopyFromDocToGlobalRepository(const YlmRef<MzxStyle>& style);
};

class VEXADIL_PLATFORM_API MvxStyleUtil {
public:
    /// Moves one of the list's counted references from a style to another. Either may be null.
    static void ReferenceCount(const MvxStyleList<MzxStyle>& owner, const YlmRef<MzxStyle>& oldStyle,
                               const YlmRef<MzxStyle>& newStyle);

    /// A copy beside the user when one of the two is global and the other lies in a document; else the style itself.
    static YlmRef<MzxStyle> StyleToUseAt(const YlmVMeta* user, const YlmRef<MzxStyle>& style);

    /// True when the commander is to clone the reference: it has mapped or cloned the style already.
    /// Otherwise `out` is the style for the clone to use, which in another document is that document's copy.
    static bool CloneStyleReference(const YlmVMeta* source, const YlmVMeta* clone, const YlmRef<MzxStyle>& style,
                                    YlmRef<MzxStyle>& out, YlmCloneCommander* commander);
};
