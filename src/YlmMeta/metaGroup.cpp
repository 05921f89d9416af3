/*
 * Reads a stored group's base part and refuses revision 0.
 */
#include <vexadil/graph/Group.h>

#include <YlmMeta/OldRevisions.h>

void KZxGroup::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    RefuseRevisionsBefore(1, stream, "YlmMeta\\metaGroup", 74);
}
