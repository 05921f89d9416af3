#pragma once

#include <Hqx/HashedMap.h>
#include <Hqx/SequentialSet.h>
#include <Ylm/Ref.h>

#include <map>
#include <vector>

class KZxNode;
class KZxObject;
class KZxScalar;
class KZxState;
class KZxVariable;

// These are classes, not aliases, so that a header can forward-declare them. None of them owns what it refers to.

class KZxNodes : public std::vector<YlmRef<KZxNode>> {
public:
    using vector::vector;
};

class KZxStates : public std::vector<YlmRef<KZxState>> {
public:
    using vector::vector;
};

class KZxVariables : public std::vector<YlmRef<KZxVariable>> {
public:
    using vector::vector;
};

class KZxScalars : public std::vector<YlmRef<KZxScalar>> {
public:
    using vector::vector;
};

class KZxObjectVec : public std::vector<YlmRef<KZxObject>> {
public:
    using vector::vector;
};

class KZxNodeSet : public HqxSequentialSet<YlmRef<KZxNode>> {
public:
    using HqxSequentialSet::HqxSequentialSet;
};

class KZxObjectSet : public HqxSequentialSet<YlmRef<KZxObject>> {
public:
    using HqxSequentialSet::HqxSequentialSet;
};

/// From a node to its predecessors or to its successors, newest first.
class KZxDependencyMap : public HqxHashedMultiMap<YlmRef<KZxNode>, YlmRef<KZxNode>> {};
class KZxNodeSuccessorMap : public HqxHashedMultiMap<YlmRef<KZxNode>, YlmRef<KZxNode>> {};
class KZxNodePredecessorMap : public HqxHashedMultiMap<YlmRef<KZxNode>, YlmRef<KZxNode>> {};

class KZxObjectObjectMap : public std::multimap<YlmRef<KZxObject>, YlmRef<KZxObject>> {
public:
    using multimap::multimap;
};

/// One node that a constraint reads or writes.
class KZxDependency {
public:
    KZxDependency(YlmRef<KZxNode> node) : m_node(std::move(node)) {}

    const YlmRef<KZxNode>& GetNode() const { return m_node; }

private:
    YlmRef<KZxNode> m_node;
};

/// Nodes only append to it. It may hold duplicates and null references.
class KZxDependencies : public std::vector<KZxDependency> {
public:
    using vector::vector;
};

/// Decides whether an edge counts. A null filter lets every edge count.
using KZxEdgeFilter = bool (*)(YlmRef<KZxNode> predecessor, YlmRef<KZxNode> successor);
using KZxNodePredicate = bool (*)(YlmRef<KZxNode>);
using KZxNodePairPredicate = bool (*)(YlmRef<KZxNode>, YlmRef<KZxNode>);
