#pragma once

#include <Hqx/Guid.h>

#include <cstdint>
#include <string>
#include <vector>

/// The named values with which an object describes itself, in the order in which they were added.
class VEXADIL_PLATFORM_API YlmDumpAttrs {
public:
    /// An empty line has neither name nor value.
    struct Line {
        std::wstring name;
        std::wstring value;
        bool operator==(const Line&) const = default;
    };

    void AddAttr(const std::wstring& name, const std::wstring& text) { m_lines.push_back({name, text}); }
    void AddAttr(const std::wstring& name, std::int32_t number) { AddAttr(name, std::to_wstring(number)); }
    void AddAttr(const std::wstring& name, std::uint32_t number) { AddAttr(name, std::to_wstring(number)); }
    void AddAttr(const std::wstring& name, double number);
    /// For GUIDs, matrices and whatever else has a `ToString`.
    template <class Value, class = decltype(std::declval<const Value&>().ToString())>
    void AddAttr(const std::wstring& name, const Value& value) {
        AddAttr(name, value.ToString());
    }
    void AddAttrBool(const std::wstring& name, bool value) { AddAttr(name, value ? L"true" : L"false"); }
    void AddEmptyLine() { m_lines.emplace_back(); }

    const std::vector<Line>& Lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

/// Something that a debugging browser can show.
class VEXADIL_PLATFORM_API IDumpObj {
public:
    enum ChildrenType : std::int32_t { kDefaultChildren = 0, kPredecessors = 1, kSuccessors = 2 };

    virtual ~IDumpObj() = default;

    virtual void Dump_Name(std::vector<std::wstring>& names) = 0;
    /// Appends. The caller owns the temporary children: see `Ylm::DisposeOfTemporaries`.
    virtual void Dump_Children(ChildrenType /*type*/, std::wstring& /*label*/, std::vector<IDumpObj*>& /*children*/) {}
    virtual void Dump_Attributes(YlmDumpAttrs& /*attributes*/) {}
    virtual bool Dump_IsTemporary() const { return false; }
};

/// A labelled folder, made with `new`, that groups other dump objects without owning them.
class VEXADIL_PLATFORM_API YlmTempDumpObj final : public IDumpObj {
public:
    explicit YlmTempDumpObj(std::wstring label) : m_label(std::move(label)) {}

    /// A null child is left out.
    void AddChild(IDumpObj* child, ChildrenType type = kDefaultChildren);

    void Dump_Name(std::vector<std::wstring>& names) override { names.push_back(m_label); }
    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;
    bool Dump_IsTemporary() const override { return true; }

private:
    std::wstring m_label;
    std::vector<std::pair<IDumpObj*, ChildrenType>> m_children;
};

namespace Ylm {

/// Deletes the temporary ones among the children, and empties the list.
VEXADIL_PLATFORM_API void DisposeOfTemporaries(std::vector<IDumpObj*>& children);

} // namespace Ylm
