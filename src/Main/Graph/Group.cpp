#include <vexadil/graph/Group.h>

#include <Main/Startup/ClassDefinition.h>

KZX_DEFINE_CLASS(KZxGroup, "90874D72-D1F8-11D0-BCCA-080009DC6306", 1, kYlmAbstractClass);

void KZxGroup::GetDependencies(KZxDependencies* dependencies) const {
    KZxNodes members;
    GetMembers(members);
    dependencies->insert(dependencies->end(), members.begin(), members.end());
}
