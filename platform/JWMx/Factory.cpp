#include <JWMx/Factory.h>

#include <JWMx/Document.h>

JWMxFactory::JWMxFactory(JWMxDocument* document) : m_document(document) {}

JWMxDocument* JWMxFactory::Document() const {
    return m_document.GetTarget();
}

const JWMxFactoryRow* JWMxFactory::GetFactoryRow(const std::wstring& key) const {
    const auto found = m_rows.find(key);
    return found == m_rows.end() ? nullptr : &found->second;
}
