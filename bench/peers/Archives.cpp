// The project's `Save` and `Load` cases in a serialization library: 100,000 objects of two classes behind pointers to
// their base, each pointing at the one before and at a random earlier one. Built with CEREAL defined it uses cereal's
// binary archive, else Boost.Serialization's.
//
//     archives            the figures, in one line "ser N=100000"
//     archives reverse    saves the objects newest first and says whether that survived: an archive that follows
//                         each pointer as it meets it then goes as deep as the chain

#include "Peers.h"

#include <random>
#include <sstream>
#include <typeinfo>

#ifdef CEREAL
#include <cereal/archives/binary.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/vector.hpp>
using OutArchive = cereal::BinaryOutputArchive;
using InArchive = cereal::BinaryInputArchive;
#define BASE_OF_NODE cereal::base_class<Node>(this)
#else
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
using OutArchive = boost::archive::binary_oarchive;
using InArchive = boost::archive::binary_iarchive;
#define BASE_OF_NODE boost::serialization::base_object<Node>(*this)
#endif

/// Both libraries' ways of passing fields to an archive.
template <class Archive, class... Fields>
void Pass(Archive& archive, Fields&&... fields) {
#ifdef CEREAL
    archive(fields...);
#else
    ((archive & fields), ...);
#endif
}

struct Node {
    virtual ~Node() = default;
    template <class Archive>
    void serialize(Archive& archive, unsigned) {
        Pass(archive, id, previous, other);
    }

    int id = 0;
    std::shared_ptr<Node> previous, other;
};

struct Real : Node {
    template <class Archive>
    void serialize(Archive& archive, unsigned) {
        Pass(archive, BASE_OF_NODE, value);
    }

    double value = 1.5;
};

struct Rule : Node {
    template <class Archive>
    void serialize(Archive& archive, unsigned) {
        Pass(archive, BASE_OF_NODE, kind);
    }

    int kind = 2;
};

#ifdef CEREAL
CEREAL_REGISTER_TYPE(Real)
CEREAL_REGISTER_TYPE(Rule)
#else
BOOST_CLASS_EXPORT(Real)
BOOST_CLASS_EXPORT(Rule)
#endif

namespace {

constexpr int kNodes = 100000;

/// Reals and rules in turn.
std::vector<std::shared_ptr<Node>> MakeNodes() {
    std::vector<std::shared_ptr<Node>> nodes;
    std::mt19937 random(1);
    for (int i = 0; i < kNodes; ++i) {
        if (i & 1)
            nodes.push_back(std::make_shared<Rule>());
        else
            nodes.push_back(std::make_shared<Real>());
        nodes[i]->id = i;
        if (i > 0) {
            nodes[i]->previous = nodes[i - 1];
            nodes[i]->other = nodes[random() % i];
        }
    }
    return nodes;
}

[[noreturn]] void SaveNewestFirst(std::vector<std::shared_ptr<Node>>& nodes) {
    std::reverse(nodes.begin(), nodes.end());
    std::stringstream file;
    {
        OutArchive archive(file);
        Pass(archive, nodes);
    }
    std::puts("reverse order survived");
    std::fflush(stdout);
    std::_Exit(0);
}

/// The loaded objects point where the saved ones did, and are of the same classes.
bool IsSame(const std::vector<std::shared_ptr<Node>>& saved, const std::vector<std::shared_ptr<Node>>& loaded) {
    for (int i = 1; i < kNodes; ++i) {
        if (loaded[i]->previous != loaded[i - 1] || loaded[i]->other != loaded[saved[i]->other->id] ||
            typeid(*loaded[i]) != typeid(*saved[i]))
            return false;
    }
    return true;
}

/// Newest first. The vector itself would let go of the oldest first, and then the last to go would free the whole
/// chain behind it, in a recursion as deep.
void Release(std::vector<std::shared_ptr<Node>>& nodes) {
    while (!nodes.empty())
        nodes.pop_back();
}

} // namespace

int main(int argumentCount, char**) {
    Figures figures;
    for (int round = 0; round < 11; ++round) {
        std::vector<std::shared_ptr<Node>> saved = MakeNodes(), loaded;
        if (argumentCount > 1)
            SaveNewestFirst(saved);
        std::stringstream file;
        figures.Add("save", Timed([&] {
                        OutArchive archive(file);
                        Pass(archive, saved);
                    }));
        figures.Add("file", static_cast<double>(file.str().size()));
        figures.Add("load", Timed([&] {
                        InArchive archive(file);
                        Pass(archive, loaded);
                    }));
        Check(IsSame(saved, loaded), "identity");
        Release(saved);
        Release(loaded);
    }
    figures.Print("ser", kNodes, kNodes);
}
