#pragma once

#include <JWMx/Component.h>

#include <map>
#include <string>

class JWMxDocument;
class JWMxRep;

/// One member of a family, as its factory knows it.
struct JWMxFactoryRow {
    std::wstring key;
};

/// What the document that holds a family's table is to the members that are made from it.
class VEXADIL_PLATFORM_API JWMxFactory : public YlmVMeta {
public:
    explicit JWMxFactory(JWMxDocument* document);

    /// Null once the document is gone.
    JWMxDocument* Document() const;

    /// Null when there is none.
    const JWMxFactoryRow* GetFactoryRow(const std::wstring& key) const;
    void AddFactoryRow(const std::wstring& key) { m_rows.try_emplace(key, JWMxFactoryRow{key}); }
    void RemoveFactoryRow(const std::wstring& key) { m_rows.erase(key); }

private:
    YlmRef<JWMxDocument> m_document;
    std::map<std::wstring, JWMxFactoryRow> m_rows;
};

/// Names the factory and the row that a member was made from. The member's representation owns it.
class VEXADIL_PLATFORM_API JWMxInstanceToFactory : public JWMxInstance {
public:
    JWMxInstanceToFactory(JWMxRep* member, JWMxFactory* factory, std::wstring rowKey)
        : m_member(member), m_factory(factory), m_rowKey(std::move(rowKey)) {}

    JWMxRep* MemberRep() const { return m_member; }
    /// Null while the factory cannot be found.
    JWMxFactory* Factory() const { return m_factory.GetTarget(); }
    void SetFactory(JWMxFactory* factory) { m_factory = factory; }
    /// Empty when the link has lost it.
    const std::wstring& RowKey() const { return m_rowKey; }
    void SetRow(const JWMxFactoryRow& row) { m_rowKey = row.key; }

private:
    JWMxRep* m_member = nullptr;
    YlmRef<JWMxFactory> m_factory;
    std::wstring m_rowKey;
};
