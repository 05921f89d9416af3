// The library's process-wide objects. They are constructed from top to bottom when the library is loaded, before the
// entry routine runs, and destroyed in the opposite order.

#include <Main/Localization/KeywordTables.h>
#include <Main/Startup/ProcessWide.h>

#include <Ylm/MetaType.h>

namespace {

/// Registers the classes in the order given, each after its bases.
template <class... Classes>
struct MetaTypes {
    MetaTypes() { (YlmMeta<Classes>::Install(), ...); }
};

// Fragments and their migrators

// The leaked-units migrator

// The client-feature compute stack and the compute observers

// The bend table

// Solver negotiation, node-id interceptors and the incremental map update

// The keyword service
KZxProcessWide<CwxManager> keywordManager;
KZxProcessWide<CwxKeywordTable100> partFamilyKeywords;
KZxProcessWide<CwxKeywordTable101> threadKeywords;
KZxProcessWide<CwxKeywordTable102> featureKeywords;

// Template factories and the template manager

// Browser attributes

// Constraints

// Custom parameter folders

// Part-family tables

// Design units

// Format and export-status attributes

// External parameter folders

// Groups, instances, nodes, objects and the parameter-cache updater

// Style overrides

// Variable equations

// Solvers

// States

// Templates and their arguments

// Tolerances

// Transforms

// Undirected constraints

// Values

// Expression trees

// Units and unit systems

// The unit catalogue and the parser's caches

} // namespace
