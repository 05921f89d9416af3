#include <vexadil/tables/FactoryRef.h>

#include <vexadil/object/Node.h>
#include <vexadil/tables/Table.h>

#include <JWMx/Document.h>
#include <Qix/Desel.h>
#include <Qix/DocumentData.h>

#include <algorithm>

namespace {

constexpr std::int32_t kReactorName = 6;
constexpr std::int32_t kObservedFields[] = {JWMxNotificationField::kFactoryRows, JWMxNotificationField::kFactoryData};

template <class Interface>
Interface* InterfaceOf(const JWMxRep* rep) {
    return rep ? Ylm::FindInterface<Interface>(Ylm::InterfaceSet(rep->Database())) : nullptr;
}

/// Binds the link to the factory row that has the member's key values, if the host can name one.
void FindRowAgain(JWMxInstanceToFactory& link, const JWMxFactory& factory) {
    QixDesel* member = InterfaceOf<QixDesel>(link.MemberRep());
    JWMxDocument* document = factory.Document();
    if (!member || !document)
        return;
    QixDocumentData* data = InterfaceOf<QixDocumentData>(document->DefaultRep(true));
    const std::unique_ptr<QixFactoryTable> table = data ? data->OpenFactoryTable() : nullptr;

    std::vector<std::wstring> columns;
    std::vector<std::wstring> values;
    if (!table || !member->GetKeyColumns(columns) || !member->GetKeyValues(values))
        return;
    const std::int32_t index = table->FindRow(columns, values);
    if (const JWMxFactoryRow* row = index < 0 ? nullptr : factory.GetFactoryRow(table->GetRowKey(index)))
        link.SetRow(*row);
}

/// Leaves a comatose or dead node alone.
void UpdateHealth(KZxNode& node, bool rowExists) {
    if (rowExists && node.IsSick())
        node.SetHealthy();
    else if (!rowExists && node.IsHealthy())
        node.SetSick();
    else
        return;
    if (YlmDatabase* database = Ylm::DatabaseOf(&node))
        database->SetFlags(database->GetFlags() | KZxFactoryRefReactor::kDatabaseFlag);
    YlmNotifier::NotifyOf(YlmEvent(&node, KZxFactoryRefReactor::kHealthEvent), kYlmAfter);
}

} // namespace

KZxFactoryRefReactor::KZxFactoryRefReactor(JWMxRootRef* factoryRef) : JWMxRefReactor(factoryRef, kReactorName) {
    if (JWMx::IsInFactoryMember(factoryRef->Owner()))
        ObserveFactory();
}

void KZxFactoryRefReactor::ObserveFactory() {
    for (const std::int32_t field : kObservedFields)
        Observe(field, true);
}

void KZxFactoryRefReactor::OnFieldNotification(const JWMxNotificationField& field) {
    auto* link = dynamic_cast<JWMxInstanceToFactory*>(Ref()->Instance());
    if (!link || std::ranges::count(kObservedFields, field.FieldID()) == 0)
        return;
    const JWMxFactory* factory = link->Factory();
    if (factory && link->RowKey().empty())
        FindRowAgain(*link, *factory);
    if (KZxNode* node = m_table ? m_table->Node().GetTarget() : nullptr)
        UpdateHealth(*node, factory && factory->GetFactoryRow(link->RowKey()));
}

void KZxFactoryRef::BindInstance(const YlmVMeta* object) {
    const JWMxRep* rep = JWMx::IsInFactoryMember(object) ? JWMx::RepOf(object) : nullptr;
    if (JWMxInstanceToFactory* link = rep ? rep->GetInstanceToFactory() : nullptr)
        SetInstance(link);
}
